// The program started with switches, headless: what each run writes, its exit
// status, the lines it tells the console and the log, and that it asks
// nothing of the user. The real stub runs the same cases under Wine
// (tests/wine/unattended_native_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/AllocationCap_native.h"
#include "support/HostileNames.h"
#include "support/TempFolder.h"
#include "support/WriterEntry.h"
#include "ui/Program.h"
#include "ui/Unattended.h"

namespace {

using platform::headless::WindowsPath;
using Lines = std::vector<std::string>;
using Tree = std::map<std::string, std::string>;  // relative path with "/", content

// Copies each char of the text as one byte, with no conversion, so names and contents reach the
// package exactly as the bytes written in the source.
dad::Bytes Bytes(const std::string& text) { return dad::Bytes(text.begin(), text.end()); }

// Binary mode keeps the CRLF line ends of logs as written; a file that cannot be opened gives an
// empty string, because the stream yields nothing.
std::string Read(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each test gets its own TempFolder, a headless platform that records message boxes, beeps and
// shell calls, and the program's console lines collected in order in console_.
class Unattended : public testing::Test {
 protected:
  void SetUp() override {
    // Recorded calls from an earlier test are dropped before the console hook is set, so every
    // expectation sees only this test's run.
    platform::headless::Reset();
    platform::OverrideConsoleOutput([this](const std::string& line) { console_.push_back(line); });
    // Pointing the temp folder into the test's folder lets Files() see what a setup package writes
    // under temp/sfd_inst.
    platform::OverrideTempFolder(WindowsPath(folder_.Path()) + "\\temp\\");
  }
  void TearDown() override {
    // Every override made by SetUp or RunProgram is undone, so the next test does not start with
    // this test's command line, program path or console hook.
    platform::OverrideConsoleOutput(nullptr);
    platform::OverrideCommandLine("");
    platform::OverrideProgramFilePath("");
    platform::OverrideTempFolder("");
    platform::headless::Reset();
  }

  // An English package of two entries, the password "geheim".
  static dad::ArchiveSpec Package() {
    dad::ArchiveSpec spec;
    spec.stub = Bytes("MZ stand-in for the extractor program");
    spec.password = "geheim";
    // Byte 96 of the appearance picks the language of the lines: LanguagesOfTheLines shows 0 gives
    // German, and 1 and 7 give English.
    spec.appearance[96] = 1;
    // A fourth argument of true, as on setup.bat in later tests, marks the entry as the file to
    // run; neither entry here has it.
    spec.entries = {Entry("C:\\Docs\\a.txt", Bytes("alpha"), true), Entry("C:\\b.txt", Bytes("beta"), false)};
    return spec;
  }

  // Writes the package into pkg/ and runs it with `switches` (after its name).
  int Run(const dad::ArchiveSpec& spec, const std::string& switches) {
    // WriteArchive is handed a path inside pkg, so the folder must exist first.
    std::filesystem::create_directories(folder_.File("pkg"));
    dad::WriteArchive(spec, folder_.File("pkg/ombrix.exe"));
    // The package path is fixed, so RunProgram alone can run the same package again with other
    // switches.
    return RunProgram(switches);
  }
  int RunProgram(const std::string& switches) {
    // The Windows form of the host path serves as the program path and as the quoted first
    // argument, so blanks in the temp path stay in one argument.
    const std::string program = WindowsPath(folder_.File("pkg/ombrix.exe"));
    platform::OverrideProgramFilePath(program);
    platform::OverrideCommandLine("\"" + program + "\" " + switches);
    // ProgramEntry takes the overridden command line and program path and returns the run's exit
    // status.
    return ProgramEntry();
  }

  // For example, Win("run.log") gives the Windows path of run.log in the test's folder, the form
  // that switches and expected log lines hold.
  std::string Win(const std::string& relative) const { return WindowsPath(folder_.File(relative)); }

  // Every file under the test's folder but the package, with its content.
  Tree Files() const {
    Tree tree;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder_.Path())) {
      // generic_string gives "/" separators, so keys match Tree literals such as "my dest/b.txt"
      // on any host.
      const std::string relative = std::filesystem::relative(item.path(), folder_.Path()).generic_string();
      // Only regular files count: a destination folder created but left empty does not show, and
      // the package itself is left out.
      if (item.is_regular_file() && relative != "pkg/ombrix.exe") tree[relative] = Read(item.path());
    }
    return tree;
  }

  // Nothing was asked of the user, and nothing opened but what is listed.
  void ExpectNoWindowAndOpened(const Lines& opened) {
    const platform::headless::Record& record = platform::headless::Recorded();
    EXPECT_TRUE(record.messageBoxes.empty());
    EXPECT_TRUE(record.beeps.empty());
    Lines files;
    // Each call becomes verb, blank, file, for example "Open " followed by the run file's path,
    // and the list is compared in order.
    for (const platform::ShellCall& call : record.shellCalls) files.push_back(call.verb + " " + call.file);
    EXPECT_EQ(files, opened);
  }

  TempFolder folder_;
  Lines console_;
};

TEST_F(Unattended, AllWrittenToADestinationWithBlanks) {
  // /D= goes last because it takes the rest of the line, so the blank in "my dest" needs no
  // quotes.
  EXPECT_EQ(Run(Package(), "/S /P=geheim /L=" + Win("run.log") + " /D=" + Win("my dest")), kExitAllWritten);
  EXPECT_EQ(console_, Lines{"Files decrypted"});
  // Log lines hold the full Windows path of each written file, then the console line, each ended
  // by CRLF.
  const std::string dest = Win("my dest") + "\\";
  EXPECT_EQ(Files(), (Tree{{"my dest/Docs/a.txt", "alpha"},
                           {"my dest/b.txt", "beta"},
                           {"run.log", dest + "Docs\\a.txt\r\n" + dest + "b.txt\r\nFiles decrypted\r\n"}}));
  ExpectNoWindowAndOpened({});
}

TEST_F(Unattended, DefaultDestinationsAndTheSetupFolder) {
  // Without /D the files go beside the package, into pkg; lowercase switches with a dash work too.
  EXPECT_EQ(Run(Package(), "-s -p=geheim"), kExitAllWritten);
  EXPECT_EQ(Files(), (Tree{{"pkg/Docs/a.txt", "alpha"}, {"pkg/b.txt", "beta"}}));
  // The first package and its output go, so the next Files() shows only what the setup package
  // writes.
  std::filesystem::remove_all(folder_.File("pkg"));
  dad::ArchiveSpec setup = Package();
  setup.magic = dad::kMagicSetup;
  // With the setup magic, /D is ignored and the files go to sfd_inst under the temp folder set in
  // SetUp.
  EXPECT_EQ(Run(setup, "/S /P=geheim /D=" + Win("ignored")), kExitAllWritten);
  EXPECT_EQ(Files(), (Tree{{"temp/sfd_inst/Docs/a.txt", "alpha"}, {"temp/sfd_inst/b.txt", "beta"}}));
}

// The message file is not opened and the explorer not shown; the file marked
// to run is started unless /NORUN.
TEST_F(Unattended, CompletionActions) {
  dad::ArchiveSpec spec = Package();
  // The message file is not opened in an unattended run, so the shell gets no call for it.
  spec.entries.push_back(Entry("C:\\12MSGevt.txt", Bytes("read me"), false));
  spec.entries.push_back(Entry("C:\\setup.bat", Bytes("@echo off"), false, true));
  // The notice is set, yet no message box may appear, since ExpectNoWindowAndOpened checks that
  // none was shown.
  spec.notice = "Proceed?";
  EXPECT_EQ(Run(spec, "/S /P=geheim /D=" + Win("out")), kExitAllWritten);
  ExpectNoWindowAndOpened({"Open " + Win("out") + "\\setup.bat"});
  // Recorded shell calls are cleared; RunProgram reuses the package already written by Run.
  platform::headless::Reset();
  EXPECT_EQ(RunProgram("/S /NORUN /P=geheim /D=" + Win("out2")), kExitAllWritten);
  ExpectNoWindowAndOpened({});
  // /NORUN only stops the start: setup.bat is still written.
  EXPECT_EQ(Files().count("out2/setup.bat"), 1u);
}

TEST_F(Unattended, FailuresWriteNothing) {
  struct Case {
    std::string name, switches;
    int status;
    Lines console;
  };
  // Only the first line counts as the password, so "wrong first line" fails although the second
  // line holds geheim.
  std::ofstream(folder_.File("pw.txt"), std::ios::binary) << "\xEF\xBB\xBFwrong\r\ngeheim\r\n";
  const Case cases[] = {
      {"missing password", "/S /D=" + Win("out"), kExitPassword, {"You must enter a password!"}},
      {"empty password", "/S /P= /D=" + Win("out"), kExitPassword, {"You must enter a password!"}},
      {"wrong password", "/S /P=Geheim /D=" + Win("out"), kExitPassword, {"Checksum not valid"}},
      {"wrong first line", "/S /PF=" + Win("pw.txt") + " /D=" + Win("out"), kExitPassword, {"Checksum not valid"}},
      {"malformed escape", "/S /P=geheim\\x /D=" + Win("out"), kExitPassword, {"Checksum not valid"}},
      {"no password file",
       "/S /PF=" + Win("none.txt"),
       kExitBadSwitches,
       {"Password file cannot be read: " + Win("none.txt")}},
      {"unknown switch",
       "/S /P=geheim /X /Y=1 /D=" + Win("out"),
       kExitBadSwitches,
       {"Unknown switch: /X", "Unknown switch: /Y=1"}},
      {"both passwords",
       "/S /P=geheim /PF=" + Win("pw.txt"),
       kExitBadSwitches,
       {"Unknown switch: /PF=" + Win("pw.txt")}},
      {"log not writable",
       "/S /P=geheim /L=" + Win("nofolder/x.log"),
       kExitBadSwitches,
       {"Log file cannot be written: " + Win("nofolder/x.log")}},
      // The window would write beside the package; a script asked for one folder.
      {"destination on no drive",
       "/S /P=geheim /D=Q:\\deploy\\out",
       kExitBadSwitches,
       {"Destination folder cannot be created: Q:\\deploy\\out"}},
      {"a file in the destination's way",
       "/S /P=geheim /D=" + Win("pw.txt") + "\\out",
       kExitBadSwitches,
       {"Destination folder cannot be created: " + Win("pw.txt") + "\\out"}},
      {"the destination is a file",
       "/S /P=geheim /D=" + Win("pw.txt"),
       kExitBadSwitches,
       {"Destination folder cannot be created: " + Win("pw.txt")}},
  };
  // A file marked to run is added, so ExpectNoWindowAndOpened({}) also shows that a failed run
  // starts nothing.
  dad::ArchiveSpec spec = Package();
  spec.entries.push_back(Entry("C:\\setup.bat", Bytes("@echo off"), false, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Records and console lines are cleared per case, since each case runs the package anew.
    platform::headless::Reset();
    console_.clear();
    EXPECT_EQ(Run(spec, c.switches), c.status);
    EXPECT_EQ(console_, c.console);
    // Only pw.txt may remain: no destination files, no part files and no log from any failing
    // case.
    EXPECT_EQ(Files(), (Tree{{"pw.txt", Read(folder_.File("pw.txt"))}}));
    ExpectNoWindowAndOpened({});
  }
}

// Paths stay UTF-8 from the command line to the file system, whatever the
// code page holds; stored names are archive text (CP1252 here), and the
// password is made as the window makes a typed one, a character its code page
// lacks becoming '?'.
TEST_F(Unattended, TextsBeyondAscii) {
  struct Case {
    std::string name, password, passwordFile, switches, destination;
  };
  // Three components of over 100 characters each bring the destination path past the 260
  // characters of MAX_PATH.
  const std::string longFolder =
      "lang " + std::string(100, 'x') + "/\xC3\xBC" + std::string(100, 'y') + "/" + std::string(100, 'z');
  const Case cases[] = {
      {"password file, log and destination in CP1252", "g\xE9heim", "g\xC3\xA9heim\r\n",
       "/PF=" + Win("p\xC3\xA4sswort.txt") + " /L=" + Win("l\xC3\xB6g.txt"), "M\xC3\xBCller"},
      {"destination beyond CP1252", "geheim", "", "/P=geheim", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
      {"destination beyond MAX_PATH", "geheim", "", "/P=geheim", longFolder},
      {"password beyond the code page", "geheim?", "", "/P=geheim\xD0\x96", "out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is wiped and made again per case, so Files() holds only this case's output.
    std::filesystem::remove_all(folder_.Path());
    std::filesystem::create_directories(folder_.Path());
    console_.clear();
    if (!c.passwordFile.empty()) std::ofstream(folder_.File("p\xC3\xA4sswort.txt"), std::ios::binary) << c.passwordFile;
    dad::ArchiveSpec spec = Package();
    // spec.password holds archive text, while the password file and the switches hold UTF-8; the
    // run must turn one into the other to match.
    spec.password = c.password;
    // The stored name is archive text; the expected tree below holds the same name as UTF-8.
    spec.entries = {Entry("C:\\\xC4.txt", Bytes("x"), true)};
    EXPECT_EQ(Run(spec, "/S " + c.switches + " /D=" + Win(c.destination)), kExitAllWritten);
    EXPECT_EQ(console_, Lines{"Files decrypted"});
    Tree expected = {{c.destination + "/\xC3\x84.txt", "x"}};
    if (!c.passwordFile.empty()) {
      expected["p\xC3\xA4sswort.txt"] = c.passwordFile;
      // The log holds the written file's Windows path and the console line, both as UTF-8.
      expected["l\xC3\xB6g.txt"] = Win(c.destination) + "\\\xC3\x84.txt\r\nFiles decrypted\r\n";
    }
    EXPECT_EQ(Files(), expected);
  }
}

TEST_F(Unattended, NoArchiveOrADamagedOne) {
  std::filesystem::create_directories(folder_.File("pkg"));
  std::ofstream(folder_.File("pkg/ombrix.exe"), std::ios::binary) << "MZ a program with nothing appended";
  // RunProgram runs the hand-written file without writing a package over it.
  EXPECT_EQ(RunProgram("/S /P=geheim /D=" + Win("out")), kExitNoArchive);
  EXPECT_EQ(console_, Lines{"Keine g\xC3\xBCltige Roreriderizaz-Datei"});

  // A table length that reaches past the table: the walk gives up.
  dad::ArchiveSpec damaged = Package();
  // Only the table length is forced; the rest of the package is as Package() builds it.
  damaged.overrides.tableLength = 0x7FFFFFF0;
  console_.clear();
  EXPECT_EQ(Run(damaged, "/S /P=geheim /D=" + Win("out")), kExitNoArchive);
  EXPECT_EQ(console_, Lines{"An error occured during decryption!. May be DAD-File is corrupted"});
  ExpectNoWindowAndOpened({});
}

TEST_F(Unattended, HostileNamesAreRefusedAndTheOthersWritten) {
  dad::ArchiveSpec spec = Package();
  // Byte 96 set to 0 gives German lines, as the expected console lines below show.
  spec.appearance[96] = 0;  // German
  spec.entries.clear();
  for (const HostileName& hostile : HostileNameCorpus()) spec.entries.push_back(Entry(hostile.name, Bytes("x"), false));
  SentinelTree tree(folder_.File("t"));
  EXPECT_EQ(Run(spec, "/S /P=geheim /L=" + Win("run.log") + " /D=" + WindowsPath(tree.destination)),
            kExitSomeNotWritten);
  // The run ends with kExitSomeNotWritten, yet tree.Files() must equal tree.Expected("x").
  EXPECT_EQ(tree.Files(), tree.Expected("x"));
  size_t refused = 0;
  // A name whose writtenAs is empty counts as refused; the console must hold one line per refused
  // name plus the closing summary line.
  for (const HostileName& hostile : HostileNameCorpus()) refused += hostile.writtenAs.empty();
  ASSERT_EQ(console_.size(), refused + 1);
  EXPECT_EQ(console_.back(), "Nicht alle Dateien konnten entpackt werden!");
  // rfind with position 0 only matches at the start, so this checks that the first line begins
  // with the prefix.
  EXPECT_EQ(console_.front().rfind("Nicht entpackt: ", 0), 0u) << console_.front();
  // The log holds the console's lines and one per file written.
  const std::string log = Read(folder_.File("run.log"));
  // Each console line must appear in the log followed by CRLF.
  for (const std::string& line : console_) EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line;
}

TEST_F(Unattended, LanguagesOfTheLines) {
  dad::ArchiveSpec spec = Package();
  const std::pair<uint8_t, std::string> languages[] = {
      {0, "Dateien entschl\xC3\xBCsselt"}, {1, "Files decrypted"}, {7, "Files decrypted"}};
  // The same spec is run again with only the language byte changed; code 7 gives the same English
  // line as code 1.
  for (const auto& [code, line] : languages) {
    console_.clear();
    spec.appearance[96] = code;
    EXPECT_EQ(Run(spec, "/S /P=geheim /D=" + Win("out")), kExitAllWritten);
    EXPECT_EQ(console_, Lines{line});
  }
}

// The session ends while the second entry is written: it is given up with its
// part file, the third is not begun.
TEST_F(Unattended, SessionEndingStopsTheRun) {
  dad::ArchiveSpec spec = Package();
  // 3 << 20 makes a 3 MiB entry of varying bytes between two small ones.
  std::string large(3 << 20, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7919 >> 5);
  spec.entries = {Entry("C:\\a.txt", Bytes("alpha"), true), Entry("C:\\large.bin", Bytes(large), false),
                  Entry("C:\\c.txt", Bytes("gamma"), false)};
  const std::string first = folder_.File("out/a.txt");
  // The hook says the session is ending once out/a.txt exists, so the first entry completes and
  // the ending hits from the second entry on.
  platform::OverrideSessionEnding([&first] { return std::filesystem::exists(first); });
  const int status = Run(spec, "/S /P=geheim /D=" + Win("out"));
  platform::OverrideSessionEnding(nullptr);
  EXPECT_EQ(status, kExitSessionEnded);
  EXPECT_EQ(console_, Lines{"Session ended"});
  // Only a.txt remains: no part file of large.bin, and c.txt never begun.
  EXPECT_EQ(Files(), (Tree{{"out/a.txt", "alpha"}}));
}

// A hardened package whose key derivation does not end with the key: each
// outcome is told as what it is, and nothing is written.
TEST_F(Unattended, KeyDerivationThatDoesNotOpenThePackage) {
  dad::ArchiveSpec spec = Package();
  spec.hardened = dad::HardenedSpec{1024, 1, 1, std::nullopt};
  spec.magic = dad::HardenedMagic(false);
  std::filesystem::create_directories(folder_.File("pkg"));
  const std::string package = folder_.File("pkg/ombrix.exe");
  // The word at digestOffset + 16 is overwritten with each case's memoryKiB before its run.
  const int64_t memoryWord = dad::WriteArchive(spec, package).digestOffset + 16;
  struct Case {
    const char* name;
    std::string password;
    uint32_t memoryKiB;  // 512 MiB, the most a record may ask, meets the cap
    bool sessionEnds;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"not enough memory", "geheim", 512 * 1024, false, kExitKeyMemory, "Not enough memory to derive the key"},
      {"wrong password", "Geheim", 1024, false, kExitPassword, "Checksum not valid"},
      {"session ends", "geheim", 1024, true, kExitSessionEnded, "Session ended"},
  };
  // The cap is 256 MiB: 512 * 1024 KiB asks for 512 MiB, past the cap, giving kExitKeyMemory,
  // while 1024 KiB is 1 MiB and fits.
  const NoThrowAllocationCap cap(256u << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console_.clear();
    // RunProgram is used so the patched package is run without being written afresh.
    dad::PatchFile(package, memoryWord, dad::WordBytes(static_cast<int32_t>(c.memoryKiB)));
    platform::OverrideSessionEnding([&c] { return c.sessionEnds; });
    EXPECT_EQ(RunProgram("/S /P=" + c.password + " /D=" + Win("out")), c.status);
    platform::OverrideSessionEnding(nullptr);
    EXPECT_EQ(console_, Lines{c.line});
    // Whatever the outcome, nothing is written: Tree{} means no file at all, not even in out.
    EXPECT_EQ(Files(), Tree{});
  }
}

TEST_F(Unattended, TheListOfSwitches) {
  dad::ArchiveSpec spec = Package();
  spec.appearance[96] = 0;
  // /? alone shows the list in one message box and exits with 0.
  EXPECT_EQ(Run(spec, "/?"), 0);
  const platform::headless::Record& record = platform::headless::Recorded();
  ASSERT_EQ(record.messageBoxes.size(), 1u);
  EXPECT_EQ(record.messageBoxes[0].caption, "Hinweis");
  EXPECT_EQ(record.messageBoxes[0].text, SwitchesHelp(0));
  EXPECT_NE(SwitchesHelp(0).find("/PF=Datei"), std::string::npos);
  EXPECT_NE(SwitchesHelp(1).find("other users of the machine can see it"), std::string::npos);
  // Language 7 gets the English list, as language 1 does.
  EXPECT_EQ(SwitchesHelp(7), SwitchesHelp(1));
  // With /S no box: the list goes to the console.
  platform::headless::Reset();
  // With /S the list goes to the console as a single line, and nothing is extracted.
  EXPECT_EQ(RunProgram("/S /?"), 0);
  EXPECT_TRUE(platform::headless::Recorded().messageBoxes.empty());
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_EQ(console_[0].find("Schalter f\xC3\xBCr"), 0u);
  EXPECT_EQ(Files(), Tree{});
}

}  // namespace
