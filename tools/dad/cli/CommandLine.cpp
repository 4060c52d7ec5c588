/*
 * Turns the arguments after the program name into an Invocation, or into an error held in
 * ParseResult. The first argument picks the command, or stands alone as --help, -h or --version.
 * The remaining arguments are operands or options. Options are looked up in kOptions, whose
 * entries name the commands they belong to and a function that writes the value into the
 * Invocation. Options are read in two passes: --code-page first, because other options convert
 * their text into that page, then all of them in order. CheckComplete then tests combinations and
 * operand counts.
 */
#include "dad/cli/CommandLine.h"

#include "dad/cli/ArchiveCodePage.h"
#include "dad/cli/Password.h"
#include "dad/pack/TextParsing.h"
#include "platform/CodePages.h"

namespace dad {

namespace {

// Bit flags, one per command, so an option's mask can name several commands; kReaders covers list,
// test and extract.
enum CommandMask { kPack = 1, kInfo = 2, kList = 4, kTest = 8, kExtract = 16, kReaders = kList | kTest | kExtract };

// Help, Version and any other command give 0, which no option's mask shares, so every option is
// refused for them.
int MaskOf(Command command) {
  switch (command) {
    case Command::Pack: return kPack;
    case Command::Info: return kInfo;
    case Command::List: return kList;
    case Command::Test: return kTest;
    case Command::Extract: return kExtract;
    default: return 0;
  }
}

using Apply = bool (*)(Invocation&, const std::string& value, std::string& error);

// apply writes the option's value into the Invocation, or returns false with the error set when it
// refuses the value.
struct OptionSpec {
  char shortName;  // 0: none
  const char* longName;
  bool takesValue;
  int commands;
  Apply apply;
};

// Texts stored in the archive arrive as UTF-8 and are kept in its code page.
bool StoreText(const Invocation& invocation, const std::string& value, const char* option, std::string& target,
               std::string& error) {
  // Converts with invocation.codePage as it stands at this moment, which is why ParseCommandLine
  // applies --code-page before every other option.
  std::optional<std::string> text = platform::Utf8ToCodePage(invocation.codePage, value);
  if (!text) {
    error = std::string("the text of ") + option + " holds a character that the archive's code page (" +
            CodePageName(invocation.codePage) + ") cannot store";
    return false;
  }
  target = *text;
  return true;
}

// clang-format off
const OptionSpec kOptions[] = {
    {'o', "output", true, kPack, [](Invocation& i, const std::string& v, std::string&) { i.pack.output = v; return true; }},
    {'p', "password", true, kPack | kReaders,
     [](Invocation& i, const std::string& v, std::string& e) {
       // The password is converted and checked here, so ObtainPassword later only prepares it.
       i.password = TypedPassword(v, i.codePage, e);
       return i.password.has_value();
     }},
    {0, "password-file", true, kPack | kReaders,
     [](Invocation& i, const std::string& v, std::string&) { i.passwordFile = v; return true; }},
    {0, "generate-password", false, kPack,
     [](Invocation& i, const std::string&, std::string&) { return i.pack.generatePassword = true; }},
    {0, "json", false, kPack | kInfo | kList | kTest, [](Invocation& i, const std::string&, std::string&) { return i.json = true; }},
    {'q', "quiet", false, kPack | kTest | kExtract,
     [](Invocation& i, const std::string&, std::string&) { return i.quiet = true; }},
    {'d', "directory", true, kExtract, [](Invocation& i, const std::string& v, std::string&) { i.directory = v; return true; }},
    {'j', "jobs", true, kTest | kExtract,
     [](Invocation& i, const std::string& v, std::string& e) {
       // A value outside 1 to 256, or one that is not decimal, leaves jobs empty, and the message
       // quotes the value as given.
       i.jobs = ParseDecimal(v, 1, 256);
       if (!i.jobs) e = "-j takes a number of workers from 1 to 256, not '" + v + "'";
       return i.jobs.has_value();
     }},
    {0, "stub", true, kPack, [](Invocation& i, const std::string& v, std::string&) { i.pack.stub = v; return true; }},
    {0, "setup", false, kPack, [](Invocation& i, const std::string&, std::string&) { return i.pack.setup = true; }},
    {0, "run", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) {
       // runName is given a value first so that StoreText has a string to write into.
       i.pack.runName.emplace();
       return StoreText(i, v, "--run", *i.pack.runName, e);
     }},
    {0, "message", true, kPack, [](Invocation& i, const std::string& v, std::string&) { i.pack.messageFile = v; return true; }},
    {0, "store", false, kPack, [](Invocation& i, const std::string&, std::string&) { return i.pack.store = true; }},
    {0, "level", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) {
       i.pack.level = ParseDecimal(v, 1, 9);
       if (!i.pack.level) e = "--level takes a number from 1 to 9, not '" + v + "'";
       return i.pack.level.has_value();
     }},
    {0, "logo", true, kPack, [](Invocation& i, const std::string& v, std::string&) { i.pack.logoFile = v; return true; }},
    {0, "info", true, kPack, [](Invocation& i, const std::string& v, std::string&) { i.pack.infoFile = v; return true; }},
    {0, "link-url", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) { return StoreText(i, v, "--link-url", i.pack.linkUrl, e); }},
    {0, "link-caption", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) { return StoreText(i, v, "--link-caption", i.pack.linkCaption, e); }},
    {0, "notice", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) { return StoreText(i, v, "--notice", i.pack.notice, e); }},
    {0, "language", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) {
       if (v == "de") i.pack.language = 0;
       else if (v == "en") i.pack.language = 1;
       else e = "--language takes de or en, not '" + v + "'";
       return i.pack.language.has_value();
     }},
    {0, "no-logo", false, kPack, [](Invocation& i, const std::string&, std::string&) { return i.pack.noLogo = true; }},
    {0, "theme", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) {
       // FindTheme gives null for a name it does not know.
       i.pack.theme = FindTheme(v);
       if (!i.pack.theme) e = "unknown theme '" + v + "' (see dad pack --help)";
       return i.pack.theme != nullptr;
     }},
    {0, "code-page", true, kPack | kInfo | kReaders,
     [](Invocation& i, const std::string& v, std::string& e) {
       const std::optional<int> codePage = ParseDecimal(v, 1250, 1258);
       if (!codePage) {
         e = "--code-page takes a Windows code page from 1250 to 1258, not '" + v + "'";
         return false;
       }
       i.codePage = *codePage;
       return true;
     }},
    {0, "hardened", false, kPack, [](Invocation& i, const std::string&, std::string&) { return i.pack.hardened = true; }},
    {0, "kdf-memory", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) {
       // The upper bounds here and for --kdf-passes come from kMaxKdfMemoryMiB and kMaxKdfPasses,
       // which the messages quote.
       i.pack.kdfMemoryMiB = ParseDecimal(v, 1, kMaxKdfMemoryMiB);
       if (!i.pack.kdfMemoryMiB) e = "--kdf-memory takes MiB from 1 to " + std::to_string(kMaxKdfMemoryMiB) + ", not '" + v + "'";
       return i.pack.kdfMemoryMiB.has_value();
     }},
    {0, "kdf-passes", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) {
       i.pack.kdfPasses = ParseDecimal(v, 1, kMaxKdfPasses);
       if (!i.pack.kdfPasses) e = "--kdf-passes takes a number from 1 to " + std::to_string(kMaxKdfPasses) + ", not '" + v + "'";
       return i.pack.kdfPasses.has_value();
     }},
    {0, "color", true, kPack,
     [](Invocation& i, const std::string& v, std::string& e) {
       // --color may be repeated; each accepted setting is appended in order.
       std::optional<ColorSetting> setting = ParseColorSetting(v, e);
       if (setting) i.pack.colors.push_back(*setting);
       return setting.has_value();
     }},
};
// clang-format on

const OptionSpec* FindOption(const std::string& arg) {
  // A short option matches on its second character alone, so '-pSECRET' finds -p with the value
  // attached. A long option compares the text between '--' and any '=' with its name: for
  // '--level=5', find gives 7 and substr(2, 5) is 'level'. Without '=', the npos length takes the
  // rest of the argument.
  for (const OptionSpec& option : kOptions) {
    if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-' && arg[1] == option.shortName) return &option;
    if (arg.compare(0, 2, "--") == 0 && arg.substr(2, arg.find('=') - 2) == option.longName) return &option;
  }
  return nullptr;
}

std::optional<Command> CommandByName(const std::string& name) {
  for (Command command : {Command::Pack, Command::Info, Command::List, Command::Test, Command::Extract}) {
    if (name == CommandName(command)) return command;
  }
  return std::nullopt;
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// One option at args[at]; moves `at` past its value. False with the error set
// in `result`.
bool ApplyOption(const std::vector<std::string>& args, size_t& at, Invocation& invocation, ParseResult& result) {
  std::string& error = result.error;
  const std::string& arg = args[at];
  const OptionSpec* option = FindOption(arg);
  if (!option || !(option->commands & MaskOf(invocation.command))) {
    // The name in the message stops at '=' and, for a short option, after its letter: '-j4' is
    // reported as '-j'.
    std::string name = arg.substr(0, arg.find('='));
    if (name.size() > 2 && name[1] != '-') name = name.substr(0, 2);
    error = option ? name + " does not belong to " + CommandName(invocation.command) : "unknown option " + name;
    return false;
  }
  bool isLong = arg[1] == '-';
  std::string display = isLong ? std::string("--") + option->longName : std::string("-") + option->shortName;
  size_t equals = arg.find('=');
  std::optional<std::string> value;
  // A value may be attached: '--level=5' gives '5' and '-j4' gives '4'. A long option without '='
  // and a bare short option have no value yet.
  if (isLong && equals != std::string::npos) value = arg.substr(equals + 1);
  if (!isLong && arg.size() > 2) value = arg.substr(2);
  // Flags take no value, so '--store=yes' is refused. apply gets an empty string instead.
  if (!option->takesValue) {
    if (value) {
      error = display + " takes no value";
      return false;
    }
    return option->apply(invocation, "", error);
  }
  if (!value) {
    if (at + 1 >= args.size()) {
      error = display + " needs a value";
      return false;
    }
    // The next argument is taken whatever it looks like, so '-p -x' makes '-x' the password.
    // Advancing at makes the caller's loop skip that argument.
    value = args[++at];
  }
  // valueRefused is set only here, and only when a known option that takes a value rejects it.
  result.valueRefused = !option->apply(invocation, *value, error);
  return !result.valueRefused;
}

std::string CheckComplete(const Invocation& invocation, const std::vector<std::string>& operands) {
  // This rule holds for every command; the rules below it apply only to pack.
  if (invocation.password && invocation.passwordFile) return "-p and --password-file exclude each other";
  if (invocation.command == Command::Pack) {
    const PackOptions& pack = invocation.pack;
    if (pack.output.empty()) return "pack needs -o OUT";
    if (operands.empty()) return "pack needs at least one PATH to store";
    if (pack.store && pack.level) return "--store and --level exclude each other";
    if (pack.logoFile && pack.noLogo) return "--logo and --no-logo exclude each other";
    if ((pack.kdfMemoryMiB || pack.kdfPasses) && !pack.hardened) return "--kdf-memory and --kdf-passes need --hardened";
    return "";
  }
  // With no operand, or more than one, the message names the command, for example 'list needs an
  // ARCHIVE' or 'list takes one ARCHIVE'.
  if (operands.size() != 1) {
    return std::string(CommandName(invocation.command)) +
           (operands.empty() ? " needs an ARCHIVE" : " takes one ARCHIVE");
  }
  return "";
}

}  // namespace

const char* CommandName(Command command) {
  switch (command) {
    case Command::Pack: return "pack";
    case Command::Info: return "info";
    case Command::List: return "list";
    case Command::Test: return "test";
    case Command::Extract: return "extract";
    default: return "";
  }
}

// Builds one inner list per option of the command, with the short form first when there is one;
// extract gets {'-d', '--directory'} among others.
std::vector<std::vector<std::string>> OptionsOf(Command command) {
  std::vector<std::vector<std::string>> options;
  for (const OptionSpec& option : kOptions) {
    if (!(option.commands & MaskOf(command))) continue;
    options.emplace_back();
    if (option.shortName != 0) options.back().push_back(std::string("-") + option.shortName);
    options.back().push_back(std::string("--") + option.longName);
  }
  return options;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  if (args.empty()) {
    result.error = "no command given";
    return result;
  }
  Invocation invocation;
  // --help, -h and --version count only as the sole argument. When anything follows them, they
  // fall to the error below.
  if (args.size() == 1 && (IsHelp(args[0]) || args[0] == "--version")) {
    invocation.command = IsHelp(args[0]) ? Command::Help : Command::Version;
    result.invocation = invocation;
    return result;
  }
  std::optional<Command> command = CommandByName(args[0]);
  if (!command) {
    // Any first argument starting with '-' gets the 'takes no other arguments' message, for
    // example '--version x'.
    result.error = args[0][0] == '-' ? args[0] + " takes no other arguments" : "unknown command '" + args[0] + "'";
    return result;
  }
  invocation.command = *command;
  // usageOf is set from here on, so every later error can be shown with the command it concerns.
  result.usageOf = *command;
  // The code page first: the texts of the other options are kept in it.
  for (size_t at = 1; at < args.size() && args[at] != "--"; ++at) {
    // The prefix test catches both '--code-page 1251' and '--code-page=1251'. The pass stops at
    // '--', so operands after it are never read as options. The second loop applies the option
    // again with the same value.
    if (args[at].compare(0, 11, "--code-page") == 0 && !ApplyOption(args, at, invocation, result)) return result;
  }

  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (size_t at = 1; at < args.size(); ++at) {
    const std::string& arg = args[at];
    // Help ends the parse and skips CheckComplete, but an option refused earlier in the arguments
    // still ends the parse first.
    if (!optionsEnded && IsHelp(arg)) {
      invocation.help = true;
      result.invocation = invocation;
      return result;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      // A lone '-' and everything after '--' are operands.
      operands.push_back(arg);
    } else if (!ApplyOption(args, at, invocation, result)) {
      return result;
    }
  }
  // Combinations are checked only once every option is in, so the order of options on the line
  // does not matter to them.
  result.error = CheckComplete(invocation, operands);
  if (!result.error.empty()) return result;
  // Pack stores all operands as paths; every other command has exactly one operand, as
  // CheckComplete ensured.
  if (invocation.command == Command::Pack)
    invocation.pack.paths = operands;
  else
    invocation.archive = operands[0];
  result.invocation = invocation;
  return result;
}

}  // namespace dad
