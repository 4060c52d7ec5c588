/*
 * Builds the help texts that dad prints. Each command's text is a template holding marks
 * (%PASSWORD%, %CODEPAGE%, and for pack %THEMES% and %FIELDS%). Usage fills these marks with
 * Replace, using shared option blocks and lists generated from Themes() and ColorFields(), so
 * pack's help follows whatever themes and colour fields exist. Every text Usage returns ends with
 * the exit-status lines. Each template holds each mark at the start of a line, and the inserted
 * blocks bring their own indentation and closing newline.
 */
#include "dad/cli/Usage.h"

#include <algorithm>

#include "dad/pack/Themes.h"

namespace dad {

namespace {

// Printed for "dad --help" and when no command is given: Usage's default branch adds a one-line
// description and kExitHelp to it.
const char* const kSynopsis =
    "usage:\n"
    "  dad pack    -o OUT -p PASSWORD|--generate-password [options] PATH...\n"
    "  dad info    ARCHIVE [--json]\n"
    "  dad list    ARCHIVE [-p PASSWORD] [--json]\n"
    "  dad test    ARCHIVE [-p PASSWORD] [--json] [-j N]\n"
    "  dad extract ARCHIVE [-p PASSWORD] [-d DIR] [-q] [-j N]\n"
    "  dad --help | dad COMMAND --help | dad --version\n";

// Inserted at %PASSWORD% in the pack, list, test and extract texts; kInfoHelp has no such mark,
// since info needs no password.
const char* const kPasswordHelp =
    "  -p PASSWORD           the password as typed into the window; $$ is a dollar\n"
    "                        sign, $hh a byte in hex (e.g. $3A)\n"
    "  --password-file FILE  the password is the first line of FILE\n"
    "                        (without either, it is asked for on the terminal)\n";

// Inserted at %CODEPAGE%, which every command's template carries, pack's included.
const char* const kCodePageHelp =
    "  --code-page N         the Windows code page of the archive's names and\n"
    "                        texts, 1250-1258 (default 1252): the recipients'\n";

// Added after every text Usage returns; the numbers are those of ExitStatus in Console.h.
const char* const kExitHelp =
    "exit status: 0 all well, 1 some entries failed, 2 usage error or unreadable\n"
    "input file, 3 not an archive or damaged, 4 wrong password\n";

// The only template with %THEMES% and %FIELDS%; both stand on lines of their own, where ThemeList
// and FieldList put complete indented lines.
const char* const kPackHelp =
    "usage: dad pack -o OUT -p PASSWORD|--generate-password [options] PATH...\n"
    "Stores files and folders (with their trees) after a copy of the extractor.\n"
    "Names are kept relative, as zip keeps them.\n\n"
    "  -o OUT                the archive to write\n"
    "%PASSWORD%"
    "  --generate-password   a password of 32 random characters, shown once on\n"
    "                        stderr (or in --json); a password that a hundred\n"
    "                        GPUs find within a thousand years is warned about\n"
    "  --stub FILE           the extractor to put in front (default: OMBRIX_STUB,\n"
    "                        else the 32-bit ombrix.exe installed with dad; for\n"
    "                        dad.exe, the ombrix.exe beside it)\n"
    "  --setup               setup mode: extract to a temporary folder, run --run\n"
    "  --run NAME            run the stored file NAME (as stored, with / or \\)\n"
    "  --message FILE        store FILE as 12MSGevt.txt, opened after extraction\n"
    "  --store               do not compress\n"
    "  --level N             compression level 1-9 (default 6)\n"
    "  --hardened            the hardened form: the key derived with Argon2id from a\n"
    "                        salted password, an HMAC tag on every entry\n"
    "  --kdf-memory MiB      Argon2id's memory, 1-512 (default 64; with --hardened)\n"
    "  --kdf-passes N        Argon2id's passes, 1-64 (default 3; with --hardened)\n"
    "  --logo FILE.bmp       logo bitmap (BMP; PNG and JPEG are refused with the\n"
    "                        command that converts them)\n"
    "  --no-logo             no logo: an empty logo box (default: a logo in the\n"
    "                        theme's colours, drawn to fit the box)\n"
    "  --info FILE           info text: rich text (RTF), or plain UTF-8 text (a\n"
    "                        name ending in .txt, or content not beginning with\n"
    "                        {\\rtf), whose lines are kept and addresses linked\n"
    "  --link-url URL        address opened by the link\n"
    "  --link-caption TEXT   text of the link\n"
    "  --notice TEXT         notice asked Yes/No at start\n"
    "  --language de|en      language of the window (default de)\n"
    "  --theme NAME          the window's colours (default ombrix), one of:\n"
    "%THEMES%"
    "  --color FIELD=VALUE   a colour of the window over the theme's, VALUE\n"
    "                        #RRGGBB or sys:N; repeatable. FIELD is one of:\n"
    "%FIELDS%"
    "  --json                one JSON document instead of the summary\n"
    "  -q                    no progress, no notes; errors and warnings only\n"
    "%CODEPAGE%";

const char* const kInfoHelp =
    "usage: dad info ARCHIVE [--json]\n"
    "Shows what the archive carries around its entries; needs no password.\n\n"
    "  --json                one JSON document instead of the text\n"
    "%CODEPAGE%";

const char* const kListHelp =
    "usage: dad list ARCHIVE [-p PASSWORD] [--json]\n"
    "Lists every entry: name, size, stored size, compressed, run-after mark.\n\n"
    "%PASSWORD%"
    "  --json                one JSON document instead of the table\n"
    "%CODEPAGE%";

// Its -q and -j lines match kExtractHelp's, since test and extract use the same worker walk.
const char* const kTestHelp =
    "usage: dad test ARCHIVE [-p PASSWORD] [--json] [-j N]\n"
    "Decrypts and inflates every entry without writing; names each that fails.\n\n"
    "%PASSWORD%"
    "  --json                one JSON document instead of the table\n"
    "  -q                    no progress; errors only\n"
    "  -j N, --jobs=N        N workers, each taking whole entries (default: one\n"
    "                        per core, at least two); 1: the extractor's own\n"
    "                        walk, one entry after the other, with zlib\n"
    "%CODEPAGE%";

const char* const kExtractHelp =
    "usage: dad extract ARCHIVE [-p PASSWORD] [-d DIR] [-q] [-j N]\n"
    "Writes what the extractor would write, under DIR (default: the current\n"
    "folder, also for setup archives). Runs and opens nothing; says what the\n"
    "extractor would have opened or run.\n\n"
    "%PASSWORD%"
    "  -d DIR                the destination folder (made when missing)\n"
    "  -q                    no progress, no notes; errors only\n"
    "  -j N, --jobs=N        N workers, each taking whole entries (default: one\n"
    "                        per core, at least two); 1: the extractor's own\n"
    "                        walk, one entry after the other, with zlib\n"
    "%CODEPAGE%";

// Replaces only the first occurrence of the mark, so each template may hold a given mark once. A
// template without the mark comes back unchanged, as kInfoHelp does for %PASSWORD%.
std::string Replace(std::string text, const std::string& mark, const std::string& by) {
  size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), by);
  return text;
}

// One line per theme. The name is indented 26 spaces and padded so that the description starts at
// offset 34, with at least one space between. A 6-letter name gives 32 characters, padded to 34; a
// 10-letter name gives 36, padded to 37.
std::string ThemeList() {
  std::string list;
  for (const Theme& theme : Themes()) {
    std::string line = std::string("                          ") + theme.name;
    line.resize(std::max<size_t>(line.size() + 1, 34), ' ');
    list += line + theme.description + "\n";
  }
  return list;
}

// Fills lines with the field names, each preceded by a space, after a 25-space indent, starting a
// new line before any name that would take the line past 79 characters. With no fields, the result
// is one line of spaces.
std::string FieldList() {
  std::string list;
  std::string line = "                         ";
  for (const ColorField& field : ColorFields()) {
    if (line.size() + 1 + std::string(field.name).size() > 79) {
      list += line + "\n";
      line = "                         ";
    }
    line += std::string(" ") + field.name;
  }
  return list + line + "\n";
}

}  // namespace

// An empty optional, Help, or any command without its own case gives the synopsis. A command gets
// its own template with every mark filled, then a blank line and the exit statuses.
std::string Usage(std::optional<Command> command) {
  std::string text;
  switch (command.value_or(Command::Help)) {
    // Pack's own lists are filled first; the password and code-page blocks are filled for all
    // commands below.
    case Command::Pack: text = Replace(Replace(kPackHelp, "%FIELDS%", FieldList()), "%THEMES%", ThemeList()); break;
    case Command::Info: text = kInfoHelp; break;
    case Command::List: text = kListHelp; break;
    case Command::Test: text = kTestHelp; break;
    case Command::Extract: text = kExtractHelp; break;
    default: return std::string(kSynopsis) + "\nMakes, inspects, tests and extracts Ombrix archives.\n\n" + kExitHelp;
  }
  return Replace(Replace(text, "%PASSWORD%", kPasswordHelp), "%CODEPAGE%", kCodePageHelp) + "\n" + kExitHelp;
}

}  // namespace dad
