// dad end to end, in-process: archives packed by dad (or written by the
// writer when a test needs a broken one) and read back by dad, with exit
// statuses, output and the files written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "dad/cli/Dad.h"
#include "dad/host/Host.h"
#include "dad/writer/ArchiveWriter.h"
#include "support/ArchiveFixture_native.h"
#include "support/Noise.h"
#include "support/TempFolder.h"
#include "DadTestSupport.h"
#include "MiniJson.h"

namespace dad {
namespace {

using dadtest::DadResult;
using dadtest::ReadFile;
using dadtest::RunDad;
using dadtest::TreeOf;
using dadtest::WriteFile;

// "$$" is a dollar sign, "$3A" a colon, "$00" a zero byte.
const char kPassword[] = "pa$$w$3Ard$00!";

// Fixture for every test here: a fresh temporary folder holding a stub file and an in/ tree of six
// files. The tree covers two empty files (one alone in a nested folder), incompressible noise,
// highly compressible text and an .exe for --run. Pack and Read build dad's arguments; RunDad runs
// dad in-process.
class DadTest : public ::testing::Test {
 protected:
  // Six files in all, so a plain pack stores six entries, and seven when --message adds one.
  // ListShowsWhatPackStored and InfoShowsTheTrailerWithoutAPassword count on exactly these.
  DadTest() {
    WriteFile(stub_, "MZ stand-in for the extractor");
    WriteFile(Path("in/readme.txt"), "read me\n");
    WriteFile(Path("in/empty.txt"), "");
    WriteFile(Path("in/docs/deep/empty2"), "");
    WriteFile(Path("in/docs/noise.bin"), NoiseBytes(150000, 7));  // several pieces of zlib input
    WriteFile(Path("in/docs/text.txt"), std::string(70000, 't'));
    WriteFile(Path("in/setup.exe"), "MZ setup");
  }

  // Gives the absolute path of `relative` inside the test's temporary folder. The member
  // initialisers below call it, so it relies on temp_ already being constructed.
  std::string Path(const std::string& relative) const { return temp_.File(relative); }

  // dad pack of in/ with the test password, the stub and `options`.
  DadResult Pack(std::vector<std::string> options = {}) {
    // The input folder goes last, after the fixed arguments and `options`. Every call writes the
    // same archive_, so a test that packs twice reads the second archive afterwards.
    std::vector<std::string> args = {"pack", "-o", archive_, "-p", kPassword, "--stub", stub_, "-q"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(Path("in"));
    return RunDad(args);
  }

  // Builds the argument list of a reading command without running it: command, archive, then the
  // test password, then `more`. The caller hands it to RunDad.
  std::vector<std::string> Read(const std::string& command, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {command, archive_, "-p", kPassword};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // Must stay declared before stub_, archive_ and storedIn_. C++ initialises members in
  // declaration order, and their initialisers call Path, which needs temp_.
  TempFolder temp_;
  const std::string stub_ = Path("stub.exe");
  const std::string archive_ = Path("archive.exe");
  // The stored names carry the path as given, like zip: "tmp/ombrix-test-N/in".
  const std::string storedIn_ = Path("in").substr(1);
};

// Round-trips the tree once for each of four compression choices: stored, level 1, the default
// level and level 9. Each pass repacks archive_, extracts it and then runs test on it.
TEST_F(DadTest, PackThenExtractGivesBackEveryFileByteForByte) {
  for (std::vector<std::string> method :
       {std::vector<std::string>{"--store"}, {"--level", "1"}, {}, {"--level", "9"}}) {
    ASSERT_EQ(Pack(method).status, kExitOk);
    std::string out = Path("out" + std::to_string(method.size()));
    DadResult extracted = RunDad(Read("extract", {"-d", out}));
    EXPECT_EQ(extracted.status, kExitOk) << extracted.err;
    // Extraction recreates the stored path below -d, so the copy lies at out/storedIn_. If
    // Path("in") is "/tmp/x/in", the stored name is "tmp/x/in" and the files land in
    // outN/tmp/x/in.
    EXPECT_EQ(TreeOf(out + "/" + storedIn_), TreeOf(Path("in")));
    // test reads and checks every entry without writing files, so the same archive must pass it
    // too.
    EXPECT_EQ(RunDad(Read("test", {"-q"})).status, kExitOk);
  }
}

// Names are stored as CP1252 and written back under their UTF-8 spelling, as
// Wine writes them.
TEST_F(DadTest, NamesWithUmlautsComeBackAsTheyWere) {
  // `in` is absolute, so Path("out") + in further down nests the whole absolute path under out.
  const std::string in = Path("umlaute");
  // The literal is split into adjacent pieces because a \x escape takes every following hex digit:
  // "\x9Cbung" would read 'b' as part of the escape. Concatenation ends the escape at the piece
  // boundary.
  WriteFile(in + "/\xC3\x9C"
                 "bung/gr\xC3\xB6\xC3\x9F"
                 "e \xE2\x82\xAC.txt",
            "Umlaute");
  ASSERT_EQ(RunDad({"pack", "-o", archive_, "-p", kPassword, "--stub", stub_, "-q", in}).status, kExitOk);
  ASSERT_EQ(RunDad(Read("extract", {"-d", Path("out"), "-q"})).status, kExitOk);
  // `in` begins with '/', so plain concatenation gives out/<absolute path>, where extraction puts
  // the stored name.
  EXPECT_EQ(TreeOf(Path("out") + in), TreeOf(in));
}

// --code-page: names, texts and the password are stored in that code page and
// read back in it; read in another, the same bytes spell other letters.
TEST_F(DadTest, TheCodePageOfNamesAndTextsIsTheSendersChoice) {
  const std::string in = Path("kyrillisch");
  const std::string hello = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
  WriteFile(in + "/" + hello + "/\xD1\x84.txt", "f");
  const std::string password = "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C";  // пароль
  // Without --code-page the archive uses CP1252, which has no Cyrillic letters, so pack refuses
  // this password as a usage error.
  EXPECT_EQ(RunDad({"pack", "-o", archive_, "-p", password, "--stub", stub_, "-q", in}).status, kExitUsage);
  // With CP1251 the same password and the Cyrillic --notice are accepted; the notice is checked
  // through info below.
  ASSERT_EQ(RunDad({"pack", "-o", archive_, "-p", password, "--stub", stub_, "-q", "--code-page", "1251", "--notice",
                    hello, in})
                .status,
            kExitOk);
  // The reader gets the code page in the "--code-page=1251" form, so the joined option spelling is
  // exercised as well as the separate one.
  const std::vector<std::string> read = {"-p", password, "--code-page=1251"};
  ASSERT_EQ(RunDad({"extract", archive_, "-d", Path("out"), "-q", read[0], read[1], read[2]}).status, kExitOk);
  EXPECT_EQ(TreeOf(Path("out") + in), TreeOf(in));
  // info needs no password. Told the right code page, it prints the stored notice as the original
  // UTF-8 text.
  EXPECT_NE(RunDad({"info", archive_, "--code-page", "1251"}).out.find(hello), std::string::npos);
  // Read as CP1252: the bytes of "Привет" are "Ïðèâåò", and the password cannot be typed.
  EXPECT_NE(RunDad({"info", archive_}).out.find("\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2"), std::string::npos);
  // Read as CP1252, the typed Cyrillic password cannot be converted, so list stops with a usage
  // error before trying it.
  EXPECT_EQ(RunDad({"list", archive_, "-p", password}).status, kExitUsage);
  // 1249 lies just below the accepted range, so the message naming that range must appear.
  const DadResult wrong = RunDad({"list", archive_, "-p", "x", "--code-page", "1249"});
  EXPECT_EQ(wrong.status, kExitUsage);
  EXPECT_NE(wrong.err.find("--code-page takes a Windows code page from 1250 to 1258"), std::string::npos) << wrong.err;
}

// The writer takes the prepared bytes; dad takes what a user would type into
// the window, as UTF-8.
TEST_F(DadTest, TheTypedPasswordIsPreparedAsTheWindowPreparesIt) {
  // prepared is the byte string handed to the writer as the archive's password; typed is what a
  // user passes to dad. Each case passes only if dad converts typed into exactly prepared.
  struct Case {
    std::string prepared, typed;
  };
  // clang-format off
  const Case cases[] = {
      {std::string("pa$w:rd\0!", 9), kPassword},
      {"Gr\xFC\xDF" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"\x80\x01", "\xE2\x82\xAC$01"},  // the euro sign is 0x80 in CP1252
  };
  // clang-format on
  for (const Case& c : cases) {
    // The fourth field of an entry is the zlib level, as TestAndExtractAgreeOnOddEntries names it;
    // 6 here, and std::nullopt in other tests for a stored entry.
    ArchiveSpec spec = FullArchiveSpec();
    spec.password = c.prepared;
    spec.entries.push_back({"C:\\a.txt", Bytes{'a'}, "", 6, false, {}});
    WriteArchive(spec, archive_);
    EXPECT_EQ(RunDad({"test", archive_, "-q", "-p", c.typed}).status, kExitOk) << c.typed;
  }
}

// Packs with --run and --message and checks the table that list --json reports, then the
// plain-text table.
TEST_F(DadTest, ListShowsWhatPackStored) {
  // --run names a stored file by its stored path with '/', and --message adds the readme as an
  // extra entry.
  ASSERT_EQ(Pack({"--run", storedIn_ + "/setup.exe", "--message", Path("in/readme.txt")}).status, kExitOk);
  DadResult listed = RunDad(Read("list", {"--json"}));
  ASSERT_EQ(listed.status, kExitOk) << listed.err;
  minijson::Value list = minijson::Parse(listed.out);
  // list shows Windows paths: "C:\" plus the stored path with '/' turned into '\'.
  std::string in = "C:\\" + storedIn_;
  std::replace(in.begin(), in.end(), '/', '\\');
  // Expected in this order: the message entry C:\12MSGevt.txt first, then the six files of in/.
  // The indices used below refer to this vector.
  const std::vector<std::string> names = {
      "C:\\12MSGevt.txt", in + "\\docs\\deep\\empty2", in + "\\docs\\noise.bin", in + "\\docs\\text.txt",
      in + "\\empty.txt", in + "\\readme.txt",         in + "\\setup.exe"};
  ASSERT_EQ(list["entries"].items.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const minijson::Value& entry = list["entries"][i];
    EXPECT_EQ(entry["name"].text, names[i]);
    // Only index 6, setup.exe, the file named by --run, carries the run-after flag.
    EXPECT_EQ(entry["runAfter"].boolean, i == 6) << names[i];
  }
  // Index 3 is text.txt: 70000 identical bytes deflate to under 1000. Its encrypted size is a
  // whole number of 16-byte blocks.
  const minijson::Value& text = list["entries"][3];
  EXPECT_EQ(text["size"].number, 70000);
  EXPECT_TRUE(text["compressed"].boolean);
  EXPECT_LT(text["storedSize"].number, 1000);
  EXPECT_EQ(text["encryptedSize"].number % 16, 0);
  EXPECT_EQ(list["entries"][4]["size"].number, 0);
  // Deflating would not make these smaller (noise, and files of a few bytes,
  // the last of them the table's last entry): stored as they are.
  for (size_t i : {2, 5, 6}) {
    const minijson::Value& entry = list["entries"][i];
    EXPECT_FALSE(entry["compressed"].boolean) << names[i];
    EXPECT_EQ(entry["storedSize"].number, entry["size"].number) << names[i];
  }

  // The plain table right-aligns sizes: "     70000" is five spaces and five digits, a
  // 10-character column. It ends with a count of seven entries.
  DadResult table = RunDad(Read("list"));
  EXPECT_NE(table.out.find("     70000"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("7 entries"), std::string::npos) << table.out;
}

TEST_F(DadTest, InfoShowsTheTrailerWithoutAPassword) {
  // true gives a whole BMP file; the logo test below uses false for a bare 40-byte header.
  const Bytes logo = SmallBitmap(true);
  WriteFile(Path("logo.bmp"), std::string(logo.begin(), logo.end()));
  WriteFile(Path("info.rtf"), "{\\rtf1 Hallo}");
  ASSERT_EQ(Pack({"--setup", "--logo", Path("logo.bmp"), "--info", Path("info.rtf"), "--link-url", "http://x.example/",
                  "--link-caption", "Zur Seite", "--notice",
                  "Wirklich \xC3\xB6"
                  "ffnen?",
                  "--language", "en", "--theme", "classic", "--color", "GradientTopColor=#123456", "--color",
                  "OkTextColor=sys:15"})
                .status,
            kExitOk);
  // info is run without -p: everything it reports comes from the part readable without the
  // password.
  DadResult info = RunDad({"info", archive_, "--json"});
  ASSERT_EQ(info.status, kExitOk) << info.err;
  minijson::Value facts = minijson::Parse(info.out);
  EXPECT_EQ(facts["mode"].text, "setup");
  EXPECT_EQ(facts["language"].text, "en");
  EXPECT_EQ(facts["linkUrl"].text, "http://x.example/");
  EXPECT_EQ(facts["linkCaption"].text, "Zur Seite");
  EXPECT_EQ(facts["notice"].text,
            "Wirklich \xC3\xB6"
            "ffnen?");
  // No --message here, so only the six files of in/ are counted.
  EXPECT_EQ(facts["entryCount"].number, 6);
  EXPECT_EQ(facts["logo"]["size"].number, static_cast<int64_t>(logo.size()));
  // 13 is the byte length of "{\rtf1 Hallo}": the C++ "\\" is one backslash.
  EXPECT_EQ(facts["info"]["size"].number, 13);
  EXPECT_EQ(facts["colors"]["GradientTopColor"].text, "#123456");
  EXPECT_EQ(facts["colors"]["OkTextColor"].text, "sys:15");
  // Only the two --color fields given change; other colours keep their defaults.
  EXPECT_EQ(facts["colors"]["LinkTextColor"].text, "#FF0000");  // the default stays

  // Repacks the same archive_ with no --setup, no notice and --no-logo, so info must report the
  // plain defaults: mode plain, language de, no notice, logo size 0.
  ASSERT_EQ(Pack({"--no-logo"}).status, kExitOk);
  minijson::Value plain = minijson::Parse(RunDad({"info", archive_, "--json"}).out);
  EXPECT_EQ(plain["mode"].text, "plain");
  EXPECT_EQ(plain["language"].text, "de");
  EXPECT_TRUE(plain["notice"].IsNull());
  EXPECT_EQ(plain["logo"]["size"].number, 0);
}

TEST_F(DadTest, ExtractTellsWhatTheExtractorWouldOpenOrRun) {
  std::string out = Path("out");
  // --run here uses '\' as separator, where ListShowsWhatPackStored used '/'; both must find the
  // stored setup.exe.
  ASSERT_EQ(Pack({"--setup", "--message", Path("in/readme.txt"), "--run", storedIn_ + "\\setup.exe"}).status, kExitOk);
  DadResult extracted = RunDad(Read("extract", {"-d", out}));
  ASSERT_EQ(extracted.status, kExitOk) << extracted.err;
  // A setup archive too goes where dad is told, never to the temporary folder.
  EXPECT_EQ(ReadFile(out + "/12MSGevt.txt"), "read me\n");
  // Instead of opening or running anything, extract prints the absolute path it would hand over,
  // with '/' separators.
  EXPECT_NE(extracted.out.find("would open " + out + "/12MSGevt.txt\n"), std::string::npos) << extracted.out;
  EXPECT_NE(extracted.out.find("would run " + out + "/" + storedIn_ + "/setup.exe\n"), std::string::npos);

  // A plain archive with no message or run: extract then says it would show the destination
  // folder.
  ASSERT_EQ(Pack().status, kExitOk);
  extracted = RunDad(Read("extract", {"-d", out}));
  EXPECT_NE(extracted.out.find("would show the folder " + out), std::string::npos) << extracted.out;
  // -q silences these lines completely, so stdout is empty.
  EXPECT_EQ(RunDad(Read("extract", {"-d", out, "-q"})).out, "");
}

TEST_F(DadTest, PasswordFromAFileOrTheTerminal) {
  // Only the first line is the password: the "\r\n" ending is dropped and the second line ignored.
  // The archive must then open with kPassword.
  WriteFile(Path("pw"), std::string(kPassword) + "\r\nsecond line\n");
  // Without -q, pack's normal output does not change the status checked.
  DadResult packed = RunDad({"pack", "-o", archive_, "--password-file", Path("pw"), "--stub", stub_, Path("in")});
  ASSERT_EQ(packed.status, kExitOk) << packed.err;
  EXPECT_EQ(RunDad(Read("test", {"-q"})).status, kExitOk);

  // Asked on the terminal: pack asks twice, the readers once (the answers
  // refused are rows of DadExitStatus).
  EXPECT_EQ(RunDad({"pack", "-o", archive_, "--stub", stub_, Path("in")}, {"neu", "neu"}).status, kExitOk);
  EXPECT_EQ(RunDad({"list", archive_}, {"neu"}).status, kExitOk);
}

// Every exit status from a real case, one row each: the archive the row
// starts from, dad's arguments ("@NAME" is the file NAME in the test's
// folder), what is typed at the terminal, and the status with the text that
// must explain it.
struct ExitCase {
  // Which archive exists before dad runs: none, one packed from in/ with the test password, or one
  // written by the writer and then damaged.
  enum Archive { kNone, kPacked, kWritten };

  // Names the row in failure output (PrintTo) and, made alphanumeric, in the test's name.
  std::string what;
  Archive archive;  // kPacked: dad pack of in/; kWritten: the writer's, with `damage`
  // Called only for kWritten rows, on the spec before it is written; other rows leave it nullptr.
  std::function<void(ArchiveSpec&)> damage;
  // args may hold "@NAME" entries, expanded to paths in the test folder; answers are the terminal
  // lines.
  std::vector<std::string> args, answers;
  // The exact exit status dad must return.
  int status;
  std::string errText;  // found in the error output ("@NAME" as in args)
  std::string outLine;  // a line of the output begins with it
  bool outAbsent;       // @out is not even created
};

// Lets googletest print a row by its description instead of dumping the struct's bytes.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.what; }

// Builds the table: twelve fixed rows, then an info and a list row for each of the five damages,
// then two rows for the bad name length, 24 rows in all.
std::vector<ExitCase> ExitCases() {
  // Short names so each table row fits on its lines.
  const auto none = ExitCase::kNone, packed = ExitCase::kPacked, written = ExitCase::kWritten;
  // clang-format off
  std::vector<ExitCase> cases = {
      {"wrong password", packed, nullptr, {"extract", "@archive.exe", "-p", "wrong", "-d", "@out"}, {},
       kExitWrongPassword, "wrong password", "", true},
      {"not an archive", packed, nullptr, {"list", "@stub.exe", "-p", "x"}, {},
       kExitNotArchive, "@stub.exe: not an archive", "", false},
      {"no such file", none, nullptr, {"info", "@missing.exe"}, {},
       kExitUsage, "missing.exe: cannot read the file", "", false},
      {"no terminal to ask the password on", packed, nullptr, {"test", "@archive.exe"}, {},
       kExitUsage, "no terminal", "", false},
      {"no such password file", packed, nullptr, {"test", "@archive.exe", "--password-file", "@missing"}, {},
       kExitUsage, "", "", false},
      {"unknown option", packed, nullptr, {"extract", "@archive.exe", "-x"}, {},
       kExitUsage, "unknown option -x", "", false},
      {"unknown option, with the command's usage", packed, nullptr, {"extract", "@archive.exe", "-x"}, {},
       kExitUsage, "usage: dad extract ARCHIVE", "", false},
      {"no command", none, nullptr, {}, {},
       kExitUsage, "dad --help | dad COMMAND --help | dad --version", "", false},
      {"help", none, nullptr, {"pack", "--help"}, {},
       kExitOk, "", "  --color FIELD=VALUE", false},
      {"version", none, nullptr, {"--version"}, {},
       kExitOk, "", "dad ", false},
      {"typed passwords differ", none, nullptr, {"pack", "-o", "@archive.exe", "--stub", "@stub.exe", "@in"},
       {"neu", "new"}, kExitUsage, "differ", "", false},
      {"typed password malformed", packed, nullptr, {"list", "@archive.exe"}, {"a$"},
       kExitUsage, "malformed", "", false},
  };
  // clang-format on
  // The archive's tail cut off, or a length word that points outside the
  // file: a damaged trailer or table is reported, never read past.
  // clang-format off
  const std::pair<const char*, std::function<void(ArchiveSpec&)>> damages[] = {
      {"notice length past the start", [](ArchiveSpec& s) { s.overrides.noticeLength = 1 << 30; }},
      {"negative url length", [](ArchiveSpec& s) { s.overrides.urlLength = -8; }},
      {"logo size past the start", [](ArchiveSpec& s) { s.overrides.logoHeader[2] = 0x7FFFFFF0; }},
      {"table length past the start", [](ArchiveSpec& s) { s.overrides.tableLength = 1 << 20; }},
      {"more entries than the table holds", [](ArchiveSpec& s) { s.overrides.entryCount = 1000; }},
  };
  // clang-format on
  for (const auto& [what, damage] : damages) {
    // info needs no password, yet each of these damages must stop it with "damaged archive" as
    // not-an-archive.
    cases.push_back({std::string(what) + ", info",
                     written,
                     damage,
                     {"info", "@archive.exe"},
                     {},
                     kExitNotArchive,
                     "damaged archive",
                     "",
                     false});
    // list is given "geheim", the password other tests use with FullArchiveSpec; only the status
    // is checked, since errText and outLine are empty.
    cases.push_back({std::string(what) + ", list",
                     written,
                     damage,
                     {"list", "@archive.exe", "-p", "geheim"},
                     {},
                     kExitNotArchive,
                     "",
                     "",
                     false});
  }
  // A name whose length is no multiple of the block size: the table is
  // damaged even though every length fits.
  const auto badName = [](ArchiveSpec& s) { s.entries[0].overrides.nameLength = 15; };
  // info, run without a password, still succeeds on this archive; only extract, with the password,
  // reports the damaged entry table.
  cases.push_back(
      {"name length not whole blocks, info", written, badName, {"info", "@archive.exe"}, {}, kExitOk, "", "", false});
  // Extract must refuse the table before writing; the test body checks no file appears under out.
  cases.push_back({"name length not whole blocks, extract",
                   written,
                   badName,
                   {"extract", "@archive.exe", "-p", "geheim", "-d", "@out"},
                   {},
                   kExitNotArchive,
                   "damaged entry table",
                   "",
                   false});
  return cases;
}

// The fixture's in/, stub and archive_ are reused, with one ExitCase per instance.
class DadExitStatus : public DadTest, public ::testing::WithParamInterface<ExitCase> {
 protected:
  // rfind('@', 0) == 0 holds only when the text starts with '@'; then the rest is taken as a path
  // in the test folder. "@out" becomes Path("out"), and "wrong" stays as it is.
  std::string Expand(const std::string& text) const { return text.rfind('@', 0) == 0 ? Path(text.substr(1)) : text; }
};

TEST_P(DadExitStatus, FromARealCase) {
  const ExitCase& c = GetParam();
  // The packed archive uses kPassword, so the wrong-password row's "wrong" is refused.
  if (c.archive == ExitCase::kPacked) ASSERT_EQ(Pack().status, kExitOk);
  if (c.archive == ExitCase::kWritten) {
    // Every written archive gets one small entry pushed before damage runs, so the entries[0] that
    // badName changes exists at least through that push.
    ArchiveSpec made = FullArchiveSpec();
    made.entries.push_back({"C:\\a.txt", Bytes{'a'}, "", 6, false, {}});
    c.damage(made);
    WriteArchive(made, archive_);
  }
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Expand(arg));

  const DadResult result = RunDad(args, c.answers);

  EXPECT_EQ(result.status, c.status) << result.err;
  // An empty errText is found in any output, so such rows check only the status.
  EXPECT_NE(result.err.find(Expand(c.errText)), std::string::npos) << result.err;
  // Prefixing "\n" makes outLine match only at the start of a line, the first one included; an
  // empty outLine always matches.
  EXPECT_NE(("\n" + result.out).find("\n" + c.outLine), std::string::npos) << result.out;
  // Whatever fails writes no file, and a wrong password not even the folder.
  EXPECT_TRUE(TreeOf(Path("out")).empty());
  if (c.outAbsent) EXPECT_FALSE(std::filesystem::exists(Path("out")));
}

// Derives each instance's name from the row's description.
INSTANTIATE_TEST_SUITE_P(Cases, DadExitStatus, ::testing::ValuesIn(ExitCases()),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                           std::string name;
                           // googletest names allow only letters, digits and '_', so everything
                           // else becomes '_': "wrong password" gives "wrong_password". The cast
                           // to unsigned char keeps isalnum defined for bytes of 0x80 and up.
                           for (char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// One entry's deflated data is overwritten; test must name it, and extract must still write the
// other two.
TEST_F(DadTest, ABrokenEntryIsNamedAndTheRestAreWritten) {
  ArchiveSpec spec = FullArchiveSpec();
  // The first two entries are 3000 bytes deflated at level 6; the third is a single stored byte
  // (std::nullopt).
  spec.entries = {{"C:\\one.txt", Bytes(3000, '1'), "", 6, false, {}},
                  {"C:\\broken.txt", Bytes(3000, '2'), "", 6, false, {}},
                  {"C:\\three.txt", Bytes{'3'}, "", std::nullopt, false, {}}};
  // The returned layout gives each entry's offset in the file, used to patch the second entry's
  // body.
  ArchiveLayout layout = WriteArchive(spec, archive_);
  // Garbage over the broken entry's zlib data: it decrypts, but cannot inflate.
  PatchFile(archive_, layout.entries[1].bodyOffset, Bytes(32, 0x55));

  // --json sends the per-entry report to stdout, while the named failure goes to stderr.
  DadResult tested = RunDad({"test", archive_, "-p", "geheim", "--json"});
  EXPECT_EQ(tested.status, kExitEntriesFailed);
  const std::string reason = "the zlib data is invalid (incorrect header check)";
  EXPECT_NE(tested.err.find("C:\\broken.txt: " + reason), std::string::npos) << tested.err;
  minijson::Value report = minijson::Parse(tested.out);
  EXPECT_EQ(report["entries"][1]["problem"].text, reason);
  EXPECT_EQ(report["failed"].number, 1);
  EXPECT_FALSE(report["entries"][1]["ok"].boolean);
  // Entries after the broken one are still checked and carry no problem.
  EXPECT_TRUE(report["entries"][2]["problem"].IsNull());

  std::string out = Path("out");
  // extract returns the same entries-failed status as test and names the entry it did not write.
  DadResult extracted = RunDad({"extract", archive_, "-p", "geheim", "-d", out});
  EXPECT_EQ(extracted.status, kExitEntriesFailed);
  EXPECT_NE(extracted.err.find("C:\\broken.txt: not written: " + reason), std::string::npos) << extracted.err;
  // The "C:\" prefix is dropped, so the two good files sit directly under out, and no broken.txt
  // exists.
  EXPECT_EQ(TreeOf(out), (std::vector<std::pair<std::string, std::string>>{{"one.txt", std::string(3000, '1')},
                                                                           {"three.txt", "3"}}));
}

// test must pass exactly the entries that extract writes: odd header words
// decide both the same way.
TEST_F(DadTest, TestAndExtractAgreeOnOddEntries) {
  // overrides changes header words of the single entry; written says whether test passes it and
  // extract writes it, and the two must agree.
  struct Case {
    const char* what;
    std::optional<int> zlibLevel;
    EntryOverrides overrides;
    bool written;
  };
  // clang-format off
  const Case cases[] = {
      {"plain", std::nullopt, {}, true},
      {"stored, both sizes 0: the whole plaintext", std::nullopt, {0, 0}, true},
      {"stored, PlainSize past the data", std::nullopt, {std::nullopt, 100}, false},
      {"stored, PlainSize negative", std::nullopt, {std::nullopt, -1}, false},
      {"compressed, PlainSize 0", 6, {std::nullopt, 0}, false},
      {"compressed, PlainSize past the data", 6, {std::nullopt, 4}, false},
      {"stored data taken for compressed", std::nullopt, {5}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    ArchiveSpec spec = FullArchiveSpec();
    // Each pass rewrites archive_ with one three-byte entry, stored or deflated.
    spec.entries = {{"C:\\odd.txt", Bytes{'a', 'b', 'c'}, "", c.zlibLevel, false, c.overrides}};
    WriteArchive(spec, archive_);
    // &c - cases is the case's index in the array, so each case extracts into its own folder out-0
    // to out-6; case 1 uses out-1.
    std::string out = Path(std::string("out-") + std::to_string(&c - cases));
    DadResult tested = RunDad({"test", archive_, "-p", "geheim", "--json"});
    DadResult extracted = RunDad({"extract", archive_, "-p", "geheim", "-d", out});
    EXPECT_EQ(minijson::Parse(tested.out)["entries"][0]["ok"].boolean, c.written) << c.what;
    EXPECT_EQ(std::filesystem::exists(out + "/odd.txt"), c.written) << c.what;
    // A refused entry makes extract report entries-failed; an accepted one gives a clean exit.
    EXPECT_EQ(extracted.status, c.written ? kExitOk : kExitEntriesFailed) << c.what;
  }
  // The whole decrypted block, padding included, as the extractor takes it.
  EXPECT_EQ(ReadFile(Path("out-1/odd.txt")), std::string("abc") + std::string(13, '\0'));
}

// dad pack takes a logo exactly where the window's own decoder draws it: a
// bare header of any size it reads, never a file for beginning with "BM".
TEST_F(DadTest, ALogoIsTakenWhereTheWindowDrawsIt) {
  // The buffer holds a 64-byte header, then 2 rows of 8 bytes: 2 pixels × 3 bytes = 6, padded to
  // the 4-byte row multiple BMP requires.
  dad::Bytes bare64(64 + 2 * 8, 0);  // a 64-byte header, 2 x 2 pixels of 24 bits
  // In the BMP info header: header size at 0, width at 4, height at 8, planes at 12 and bits per
  // pixel at 14. The other bytes stay zero.
  bare64[0] = 64;
  bare64[4] = 2;
  bare64[8] = 2;
  bare64[12] = 1;
  bare64[14] = 24;
  const dad::Bytes whole = SmallBitmap(true);
  // Starts like a BMP file but carries nothing readable after "BM", so pack must not take it as a
  // bitmap.
  dad::Bytes fakeBm = {'B', 'M'};
  fakeBm.resize(200, 0x7F);
  const struct {
    const char* what;
    dad::Bytes bytes;
    bool taken;
  } cases[] = {{"a BMP file", SmallBitmap(true), true},
               {"a bare 40-byte header", SmallBitmap(false), true},
               {"a bare 64-byte header", bare64, true},
               {"\"BM\" and nothing the window reads", fakeBm, false},
               {"a BMP file cut short", dad::Bytes(whole.begin(), whole.end() - 4), false}};
  // Each case overwrites logo.bmp and repacks; a refused logo must give the usage status and the
  // window message.
  for (const auto& c : cases) {
    WriteFile(Path("logo.bmp"), std::string(c.bytes.begin(), c.bytes.end()));
    const DadResult packed =
        RunDad({"pack", "-o", archive_, "-p", "x", "--stub", stub_, "--logo", Path("logo.bmp"), "-q", Path("in")});
    EXPECT_EQ(packed.status, c.taken ? kExitOk : kExitUsage) << c.what << ": " << packed.err;
    if (!c.taken) {
      EXPECT_NE(packed.err.find("the extractor's window cannot draw this logo: it takes a BMP"), std::string::npos)
          << packed.err;
    }
  }
}

// Each refusal is an error naming its cause, and no archive appears (an older
// one stays as it was).
TEST_F(DadTest, PackErrorsWriteNothing) {
  // A refused pack must leave this content untouched.
  WriteFile(archive_, "older archive");
  // Inputs for the refusals: a non-PE stub, a GIF, PNG and JPEG signatures, and an info text with
  // a character outside CP1252.
  WriteFile(Path("not-a-stub"), "ELF");
  WriteFile(Path("bad.bmp"), "GIF89a");
  WriteFile(Path("logo.png"), "\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
  WriteFile(Path("Foto.jpeg"), "\xFF\xD8\xFF\xE0\0\x10JFIF");
  WriteFile(Path("info.txt"), "Preis: 5 \xE2\x82\xAC\nPfeil \xE2\x86\x92 hier\n");
  struct Case {
    std::vector<std::string> options;
    std::string errorPart;
  };
  // clang-format off
  const Case cases[] = {
      {{"--stub", Path("missing-stub")}, "missing-stub: cannot read the stub"},
      {{"--stub", Path("not-a-stub")}, "not a Windows program"},
      {{Path("in/missing.txt")}, "in/missing.txt: no such file or folder"},
      {{"--run", "nothing.exe"}, "--run nothing.exe: no stored file has that name"},
      {{"--color", "OkBackColor=#00000G"}, "bad colour"},
      {{"--logo", Path("bad.bmp")}, "the extractor's window cannot draw this logo"},
      {{"--info", Path("missing.rtf")}, "missing.rtf: cannot read the info text"},
      {{"--info", Path("info.txt")}, "info.txt: line 2: the character '\xE2\x86\x92' U+2192 is not in the archive's code page"},
      {{"--logo", Path("logo.png")}, "logo.png: the logo is a PNG image, and the window shows BMP bitmaps only; "
                                     "convert it first, e.g. with ImageMagick: convert logo.png BMP3:logo.bmp"},
      {{"--logo", Path("Foto.jpeg")}, "the logo is a JPEG image, and the window shows BMP bitmaps only; "
                                      "convert it first, e.g. with ImageMagick: convert Foto.jpeg BMP3:Foto.bmp"},
      {{"--theme", "purple"}, "unknown theme 'purple'"},
      {{"--logo", Path("bad.bmp"), "--no-logo"}, "--logo and --no-logo exclude each other"},
      {{"--message", Path("in/docs")}, "cannot read the message file"},
      {{"--message", Path("in/readme.txt"), Path("in/readme.txt"), Path("in/..")}, "would be the same file"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case's options follow the input folder, so options after it are parsed too.
    std::vector<std::string> args = {"pack", "-o", archive_, "-p", "x", "--stub", stub_, Path("in")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    DadResult packed = RunDad(args);
    EXPECT_EQ(packed.status, kExitUsage) << c.errorPart;
    EXPECT_NE(packed.err.find(c.errorPart), std::string::npos) << packed.err;
    // The older archive is still there, byte for byte, after every refusal.
    EXPECT_EQ(ReadFile(archive_), "older archive") << c.errorPart;
  }
  // Only the files the test created remain at the top of the folder: no partial or temporary
  // output is left behind.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) left.push_back(entry.path().filename());
  // directory_iterator gives no fixed order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Foto.jpeg", "archive.exe", "bad.bmp", "in", "info.txt", "logo.png",
                                            "not-a-stub", "stub.exe"}));
}

// A refused value is answered with its one line, a command line dad cannot
// make out with the usage too; both are usage errors.
TEST_F(DadTest, OnlyACommandLineNotMadeOutGetsTheUsage) {
  // The reader cases below need an existing archive to open.
  ASSERT_EQ(Pack().status, kExitOk);
  // A Chinese character is not in CP1252, so it must be refused wherever text is stored.
  const std::string chinese = "\xE4\xB8\xAD", missing = Path("missing");
  // No -p here, so each case adds its own password option.
  const std::vector<std::string> pack = {"pack", "-o", Path("new.exe"), "--stub", stub_, Path("in")};
  // Takes args by value, so each case gets its own copy of the base pack line with `more`
  // appended.
  const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const struct {
    std::vector<std::string> args;
    std::string errorPart;
    bool usage;
    // clang-format off
  } cases[] = {
      {with(pack, {"-p", chinese}), "the password holds a character that the archive's code page (CP1252)", false},
      {with(pack, {"-p", "ab$4"}), "malformed $ escape", false},
      {with(pack, {"-p", ""}), "the password is empty", false},
      {with(pack, {"--password-file", missing}), "cannot read the password file", false},
      {with(pack, {"-p", "x", "--level", "10"}), "--level takes a number from 1 to 9", false},
      {with(pack, {"-p", "x", "--code-page", "437"}), "--code-page takes a Windows code page", false},
      {with(pack, {"-p", "x", "--language", "fr"}), "--language takes de or en", false},
      {with(pack, {"-p", "x", "--theme", "purple"}), "unknown theme", false},
      {with(pack, {"-p", "x", "--color", "OkBackColor=red"}), "bad colour", false},
      {with(pack, {"-p", "x", "--hardened", "--kdf-memory", "0"}), "--kdf-memory takes MiB", false},
      {with(pack, {"-p", "x", "--hardened", "--kdf-passes", "65"}), "--kdf-passes takes a number", false},
      {with(pack, {"-p", "x", "--notice", chinese}), "the text of --notice holds a character", false},
      {with(pack, {"-p", "x", "--run", chinese}), "the text of --run holds a character", false},
      {with(pack, {"-p", "x", "--run", "nothing.exe"}), "no stored file has that name", false},
      {with(pack, {"-p", "x", "--logo", missing}), "cannot read the logo", false},
      {with(pack, {"-p", "x", "--stub", missing}), "cannot read the stub", false},
      {{"test", archive_, "-j", "0"}, "-j takes a number of workers from 1 to 256", false},
      {{"extract", archive_, "-p", chinese}, "the password holds a character", false},
      {{"test", archive_, "--password-file", missing}, "cannot read the password file", false},
      {{"list", archive_, "--code-page", "1259"}, "--code-page takes a Windows code page", false},
      {with(pack, {"-p", "x", "--bogus"}), "unknown option --bogus", true},
      {with(pack, {"-p", "x", "--setup=yes"}), "--setup takes no value", true},
      {with(pack, {"-p", "x", "--store", "--level", "3"}), "exclude each other", true},
      {{"pack", "-p", "x", Path("in")}, "pack needs -o OUT", true},
      {{"test", archive_, "-j"}, "-j needs a value", true},
      {{"info", archive_, "-p", "x"}, "-p does not belong to info", true},
      {{"list", archive_, "-p", "x", "--password-file", missing}, "exclude each other", true},
  };
  // clang-format on
  for (const auto& c : cases) {
    const DadResult result = RunDad(c.args);
    EXPECT_EQ(result.status, kExitUsage) << c.errorPart;
    // Every error starts with "dad: ".
    EXPECT_EQ(result.err.rfind("dad: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.errorPart), std::string::npos) << result.err;
    // The usage appears as a later line "usage: dad " followed by the command the case ran, so
    // pack, test, info and list each have their own.
    const bool usage = result.err.find("\nusage: dad " + c.args[0]) != std::string::npos;
    EXPECT_EQ(usage, c.usage) << result.err;
    if (!c.usage) {
      // A refused value yields exactly one line: one newline in the whole error output.
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
}

// Without --stub, dad takes the stub at the path given as RunDad's third argument.
TEST_F(DadTest, TheDefaultStubIsTheInstalledOne) {
  // The installed stub path is derived from where dad lives: /usr/local/bin/dad maps to
  // /usr/local/share/ombrix/i686/ombrix.exe.
  EXPECT_EQ(InstalledStubPath("/usr/local/bin/dad"), "/usr/local/share/ombrix/i686/ombrix.exe");
  DadResult packed = RunDad({"pack", "-o", archive_, "-p", "x", Path("in")}, {}, stub_);
  EXPECT_EQ(packed.status, kExitOk) << packed.err;
  // The archive begins with the stub's bytes, so the default stub was used.
  EXPECT_EQ(ReadFile(archive_).rfind("MZ stand-in", 0), 0u);
  // With no stub at the default path, pack must tell the user to pass --stub or set OMBRIX_STUB.
  DadResult missing = RunDad({"pack", "-o", archive_, "-p", "x", Path("in")}, {}, Path("nowhere.exe"));
  EXPECT_NE(missing.err.find("give --stub FILE or set OMBRIX_STUB"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace dad
