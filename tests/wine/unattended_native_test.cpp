// The real stub started with switches: one row per case, each checking the
// exit status, every file written byte for byte, that no window or box came
// up (the driver watches the window list until the program ends), and what
// the log and the redirected output say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "support/HostileNames.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;  // path relative to the row's folder, with "/"; content
using Lines = std::vector<std::string>;

constexpr char kPackage[] = "pkg/ombrix.exe";
constexpr char kLog[] = "run.log";
constexpr char kOutput[] = "out.txt";

std::string Read(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Every file under `folder` but the package, the log and the output.
Tree FilesUnder(const std::string& folder) {
  Tree tree;
  if (!fs::exists(folder)) return tree;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(item.path(), folder).generic_string();
    if (item.is_regular_file() && relative != kPackage && relative != kLog && relative != kOutput)
      tree[relative] = Read(item.path());
  }
  return tree;
}

dad::WriterEntry Entry(const std::string& name, const std::string& content, bool runAfter = false) {
  dad::WriterEntry entry;
  entry.name = name;
  entry.content = dad::Bytes(content.begin(), content.end());
  entry.zlibLevel = 6;
  entry.runAfter = runAfter;
  return entry;
}

// English, two entries, the password "geheim".
dad::ArchiveSpec Package() {
  dad::ArchiveSpec spec = PlainSpec();
  spec.appearance[96] = 1;
  spec.entries = {Entry("C:\\Docs\\a.txt", "alpha"), Entry("C:\\b.txt", "beta")};
  return spec;
}

class Unattended : public WineTest {
 protected:
  struct Row {
    std::string name;
    std::function<void(dad::ArchiveSpec&)> change;
    // After the program's name; {dir} stands for the row's folder.
    std::string switches;
    std::string status;
    Tree files;           // {dir} in a content stands for the row's folder too
    Lines output;         // the lines of the outcome and failures
    Lines writtenFiles;   // the log's lines of files written, before them
    std::string spawned;  // the children it started ("notepad.exe")
  };

  std::string RowFolder(size_t row) const { return folder_.File(rowName_ + std::to_string(row)); }

  static std::string Expand(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
  }

  void RunRow(size_t index, const Row& row) {
    SCOPED_TRACE(row.name);
    const std::string folder = RowFolder(index);
    const std::string dir = WindowsPath(folder);
    fs::create_directories(folder + "/pkg");
    dad::ArchiveSpec spec = Package();
    row.change(spec);
    dad::WriteArchive(spec, folder + "/" + kPackage);
    // The log first: /D= takes the rest of the line.
    const std::string program = "\"" + WindowsPath(folder + "/" + kPackage) + "\" /L=\"" + dir + "\\" + kLog + "\" ";
    const std::string started =
        Ask("startout " + WindowsPath(folder + "/" + kOutput) + "|" + program + Expand(row.switches, dir));
    ASSERT_EQ(started.rfind("error", 0), std::string::npos) << started;
    EXPECT_EQ(Ask("quietexit 60000"), row.status);
    EXPECT_EQ(Ask("children"), row.spawned);
    Tree expected;
    for (const auto& [path, content] : row.files) expected[path] = Expand(content, dir);
    EXPECT_EQ(FilesUnder(folder), expected);
    Lines log;
    for (const std::string& path : row.writtenFiles) log.push_back(Expand(path, dir));
    Lines output;
    for (const std::string& line : row.output) output.push_back(Expand(line, dir));
    log.insert(log.end(), output.begin(), output.end());
    EXPECT_EQ(Read(folder + "/" + kLog), Joined(log));
    EXPECT_EQ(Read(folder + "/" + kOutput), Joined(output));
  }

  // Each row's folder: this name and the row's number.
  std::string rowName_ = "row";
};

const auto kAsIs = [](dad::ArchiveSpec&) {};

TEST_F(Unattended, RowsRunWithoutAWindow) {
  const Tree both = {{"my dest/Docs/a.txt", "alpha"}, {"my dest/b.txt", "beta"}};
  const Lines bothLogged = {"{dir}\\my dest\\Docs\\a.txt", "{dir}\\my dest\\b.txt"};
  const Lines ok = {"Files decrypted"};
  std::ofstream(folder_.File("password.txt"), std::ios::binary) << "geheim\r\nnot this\r\n";
  const std::string passwordFile = WindowsPath(folder_.File("password.txt"));
  std::ofstream(folder_.File("long.txt"), std::ios::binary) << "geheim\r\n" << std::string(100000, 'x');
  const std::string longPasswordFile = WindowsPath(folder_.File("long.txt"));
  // clang-format off
  const std::vector<Row> rows = {
      {"destination with blanks", kAsIs, "/S /P=geheim /D={dir}\\my dest", "0", both, ok, bothLogged, ""},
      {"package's folder", kAsIs, "-s -p=geheim", "0", {{"pkg/Docs/a.txt", "alpha"}, {"pkg/b.txt", "beta"}}, ok,
       {"{dir}\\pkg\\Docs\\a.txt", "{dir}\\pkg\\b.txt"}, ""},
      {"password file", kAsIs, "/S /PF=\"" + passwordFile + "\" /D=\"{dir}\\my dest\"", "0", both, ok, bothLogged,
       ""},
      {"German package", [](dad::ArchiveSpec& spec) { spec.appearance[96] = 0; }, "/S /P=geheim /D={dir}\\my dest", "0",
       both, {"Dateien entschl\xC3\xBCsselt"}, bothLogged, ""},
      {"wrong password", kAsIs, "/S /P=Geheim /D={dir}\\my dest", "4", {}, {"Checksum not valid"}, {}, ""},
      {"missing password", kAsIs, "/S /D={dir}\\my dest", "4", {}, {"You must enter a password!"}, {}, ""},
      {"damaged package", [](dad::ArchiveSpec& spec) { spec.overrides.tableLength = 0x7FFFFFF0; },
       "/S /P=geheim /D={dir}\\my dest", "3", {},
       {"An error occured during decryption!. May be DAD-File is corrupted"}, {}, ""},
      {"no package", [](dad::ArchiveSpec& spec) { spec.magic = 12345; },
       "/S /P=geheim /D={dir}\\my dest", "3", {}, {"Keine g\xC3\xBCltige Roreriderizaz-Datei"}, {}, ""},
      {"notice", [](dad::ArchiveSpec& spec) { spec.notice = "Weiter?"; }, "/S /P=geheim /D={dir}\\my dest", "0", both,
       ok, bothLogged, ""},
      {"run after", [](dad::ArchiveSpec& spec) { spec.entries.push_back(Entry("C:\\go.txt", "los", true)); },
       "/S /P=geheim /D={dir}\\my dest", "0", {{"my dest/Docs/a.txt", "alpha"}, {"my dest/b.txt", "beta"},
                                               {"my dest/go.txt", "los"}},
       ok, {"{dir}\\my dest\\Docs\\a.txt", "{dir}\\my dest\\b.txt", "{dir}\\my dest\\go.txt"}, "notepad.exe"},
      {"no run", [](dad::ArchiveSpec& spec) { spec.entries.push_back(Entry("C:\\go.txt", "los", true)); },
       "/S /NORUN /P=geheim /D={dir}\\my dest", "0", {{"my dest/Docs/a.txt", "alpha"}, {"my dest/b.txt", "beta"},
                                                      {"my dest/go.txt", "los"}},
       ok, {"{dir}\\my dest\\Docs\\a.txt", "{dir}\\my dest\\b.txt", "{dir}\\my dest\\go.txt"}, ""},
      {"message file", [](dad::ArchiveSpec& spec) { spec.entries.push_back(Entry("C:\\12MSGevt.txt", "lies")); },
       "/S /P=geheim /D={dir}\\my dest", "0", {{"my dest/Docs/a.txt", "alpha"}, {"my dest/b.txt", "beta"},
                                               {"my dest/12MSGevt.txt", "lies"}},
       ok, {"{dir}\\my dest\\Docs\\a.txt", "{dir}\\my dest\\b.txt", "{dir}\\my dest\\12MSGevt.txt"}, ""},
      {"unknown switch", kAsIs, "/S /P=geheim /X /D={dir}\\my dest", "2", {}, {"Unknown switch: /X"}, {}, ""},
      {"quoted destination before other switches", kAsIs, "\"/D={dir}\\my dest\" /S /P=geheim", "0", both, ok,
       bothLogged, ""},
      {"password file over 64 KiB", kAsIs, "/S /PF=" + longPasswordFile + " /D={dir}\\my dest", "0", both, ok,
       bothLogged, ""},
      // The window would write beside the package; a script asked for one folder.
      {"destination on no drive", kAsIs, "/S /P=geheim /D=Q:\\deploy\\out", "2", {},
       {"Destination folder cannot be created: Q:\\deploy\\out"}, {}, ""},
      {"a file in the destination's way", kAsIs, "/S /P=geheim /D={dir}\\pkg\\ombrix.exe\\out", "2", {},
       {"Destination folder cannot be created: {dir}\\pkg\\ombrix.exe\\out"}, {}, ""},
  };
  // clang-format on
  for (size_t i = 0; i < rows.size(); ++i) RunRow(i, rows[i]);
}

// Paths are UTF-8 from the command line to the file system: the package, its
// log, the password file and the destination named in CP1252 and beyond it, a
// destination longer than MAX_PATH, stored names in the archive's code page
// and a password as the window takes a typed one (a character the code page
// lacks becomes '?').
TEST_F(Unattended, TextsBeyondAscii) {
  ASSERT_EQ(Ask("unicode"), "");
  rowName_ = "Zeile \xC3\xB6 \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD ";
  std::ofstream(folder_.File("p\xC3\xA4sswort.txt"), std::ios::binary) << "\xEF\xBB\xBFg\xC3\xA9heim\r\n";
  const std::string passwordFile = WindowsPath(folder_.File("p\xC3\xA4sswort.txt"));
  const auto umlautEntry = [](const std::string& password) {
    return [password](dad::ArchiveSpec& spec) {
      spec.password = password;
      spec.entries = {Entry("C:\\\xC4.txt", "x")};
    };
  };
  const std::string deep =
      "lang " + std::string(100, 'x') + "\\\xC3\xBC" + std::string(100, 'y') + "\\" + std::string(100, 'z');
  const std::string deepHost =
      "lang " + std::string(100, 'x') + "/\xC3\xBC" + std::string(100, 'y') + "/" + std::string(100, 'z');
  const Lines ok = {"Files decrypted"};
  // clang-format off
  const std::vector<Row> rows = {
      {"destination in CP1252", umlautEntry("g\xE9heim"), "/S /PF=\"" + passwordFile + "\" /D={dir}\\M\xC3\xBCller",
       "0", {{"M\xC3\xBCller/\xC3\x84.txt", "x"}}, ok, {"{dir}\\M\xC3\xBCller\\\xC3\x84.txt"}, ""},
      {"destination beyond CP1252", umlautEntry("geheim"), "/S /P=geheim /D={dir}\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
       "0", {{"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/\xC3\x84.txt", "x"}}, ok,
       {"{dir}\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\\\xC3\x84.txt"}, ""},
      {"destination beyond MAX_PATH", umlautEntry("geheim"), "/S /P=geheim /D={dir}\\" + deep, "0",
       {{deepHost + "/\xC3\x84.txt", "x"}}, ok, {"{dir}\\" + deep + "\\\xC3\x84.txt"}, ""},
      {"password beyond the code page", umlautEntry("geheim?"), "/S /P=geheim\xD0\x96 /D={dir}\\out", "0",
       {{"out/\xC3\x84.txt", "x"}}, ok, {"{dir}\\out\\\xC3\x84.txt"}, ""},
  };
  // clang-format on
  for (size_t i = 0; i < rows.size(); ++i) RunRow(i, rows[i]);
}

TEST_F(Unattended, SetupModeWritesToTheSetupFolder) {
  const std::string temp = Ask("temp");  // as the program sees it, with its trailing backslash
  const std::string setupFolder = HostPath(temp) + "sfd_inst";
  std::error_code ignored;
  fs::remove_all(setupFolder, ignored);
  RunRow(0, {"setup mode",
             [](dad::ArchiveSpec& spec) { spec.magic = dad::kMagicSetup; },
             "/S /P=geheim /D={dir}\\ignored",
             "0",
             {},
             {"Files decrypted"},
             {temp + "sfd_inst\\Docs\\a.txt", temp + "sfd_inst\\b.txt"},
             ""});
  EXPECT_EQ(FilesUnder(setupFolder), (Tree{{"Docs/a.txt", "alpha"}, {"b.txt", "beta"}}));
  fs::remove_all(setupFolder, ignored);
}

// The log's lines of the failures are the output's; the good names are written
// and nothing lands outside the destination.
TEST_F(Unattended, HostileNamesAreRefusedAndTheOthersWritten) {
  dad::ArchiveSpec spec = Package();
  spec.entries.clear();
  size_t refused = 0;
  for (const HostileName& hostile : HostileNameCorpus()) {
    spec.entries.push_back(Entry(hostile.name, "x"));
    refused += hostile.writtenAs.empty();
  }
  const SentinelTree tree(folder_.File("tree"));
  WriteProgram(spec);
  ASSERT_EQ(Ask("startout " + WindowsPath(folder_.File(kOutput)) + "|\"" + WindowsPath(ProgramPath()) +
                "\" /S /P=geheim /L=" + WindowsPath(folder_.File(kLog)) + " /D=" + WindowsPath(tree.destination))
                .rfind("error", 0),
            std::string::npos);
  EXPECT_EQ(Ask("quietexit 60000"), "1");
  EXPECT_EQ(tree.Files(), tree.Expected("x"));
  const std::string output = Read(folder_.File(kOutput));
  size_t lines = 0;
  for (size_t at = 0; (at = output.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, refused + 1);
  EXPECT_NE(output.find("Not extracted: "), std::string::npos);
  EXPECT_EQ(output.substr(output.size() - 35), "Not all files could be extracted!\r\n");
  const std::string log = Read(folder_.File(kLog));
  EXPECT_EQ(log.substr(log.size() - output.size()), output);
  for (const auto& file : fs::recursive_directory_iterator(folder_.Path()))
    EXPECT_EQ(file.path().filename().string().find("evil"), std::string::npos) << file.path();
}

// Without /S the destination only fills the field: the window is as before
// and extracts there when asked.
TEST_F(Unattended, DestinationWithoutSilentFillsTheField) {
  WriteProgram(Package());
  const std::string destination = WindowsPath(folder_.File("from switch"));
  ASSERT_EQ(Ask("start \"" + WindowsPath(ProgramPath()) + "\" /X /D=" + destination).rfind("error", 0),
            std::string::npos);
  ASSERT_EQ(Ask("window 20000"), "");
  EXPECT_EQ(Ask("text DestinationEdit"), destination);
  EXPECT_EQ(Ask("text PasswordEdit"), "");
  EXPECT_EQ(Ask("text OkButton"), "OK");
  EXPECT_EQ(Ask("text CancelButton"), "Exit");
  Ask("type PasswordEdit geheim");
  Ask("click OkButton");
  EXPECT_NE(Ask("spawned explorer.exe 30000").rfind("error", 0), 0u) << "the explorer was not started";
  EXPECT_EQ(Ask("exit 30000"), "0");
  EXPECT_EQ(FilesUnder(folder_.File("from switch")), (Tree{{"Docs/a.txt", "alpha"}, {"b.txt", "beta"}}));
}

// Without /S, /? shows the list of switches in the package's language.
TEST_F(Unattended, HelpBox) {
  WriteProgram(Package());
  ASSERT_EQ(Ask("start \"" + WindowsPath(ProgramPath()) + "\" /?").rfind("error", 0), std::string::npos);
  EXPECT_EQ(Ask("box 20000"), "Hint");
  EXPECT_EQ(Ask("boxtext").find("Switches for extraction without the window:"), 0u);
  Ask("answer ok");
  EXPECT_EQ(Ask("exit 10000"), "0");
}

}  // namespace
}  // namespace wine
