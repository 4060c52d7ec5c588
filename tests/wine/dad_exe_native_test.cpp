// dad.exe, the command-line tool built for Windows, under the Wine of this run
// (wine64: the x86-64 build; wine32: the x86 build of the win32 preset), set
// beside Linux dad: the same archives byte for byte, the same output, exit
// statuses and files, and packages that the stub of the run extracts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "dad/cli/Dad.h"
#include "support/Noise.h"
#include "support/TempFolder.h"
#include "wine/DadExe.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace fs = std::filesystem;

namespace wine {
namespace {

// CP1252 beyond ASCII and a "$$" escape: the command line reaches the parser
// in UTF-8 from Windows' UTF-16 and becomes the same CP1252 key on both.
const char kPassword[] =
    "Gr\xC3\xBC\xC3\x9F"
    "e$$\xE2\x82\xAC!";

using Tree = std::map<std::string, std::string>;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Files compared by size and hash, so that a failure shows a short line.
std::string Fingerprint(const std::string& content) {
  return std::to_string(content.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(content));
}

// Every file under `root` by its path relative to it.
Tree TreeOf(const std::string& root) {
  Tree tree;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) {
      tree[fs::relative(it->path(), root).generic_string()] = Fingerprint(FileText(it->path().string()));
    }
  }
  return tree;
}

// "" when the files hold the same bytes, else where they part.
std::string Difference(const std::string& path, const std::string& expectedPath) {
  const std::string bytes = FileText(path), expected = FileText(expectedPath);
  if (bytes == expected) return "";
  size_t at = 0;
  while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at]) ++at;
  return std::to_string(bytes.size()) + " bytes against " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(at);
}

// Every kind of entry: deflated letters, noise that deflate cannot shrink
// (stored), an empty file, and CP1252 names in the tree and in a folder name.
void WriteInputTree(const std::string& in) {
  WriteText(in + "/liesmich.txt", NoiseLetters(60000, 11));
  WriteText(in + "/rauschen.bin", NoiseBytes(300000, 7));
  WriteText(in + "/leer.txt", "");
  WriteText(in + "/\xC3\x84rger.txt",
            "\xC3\x84rger \xC3\xBC"
            "ber \xC3\x84rger\n");
  WriteText(in + "/caf\xC3\xA9/\xC3\x9F.txt", NoiseLetters(5000, 2));
  WriteText(in + "/\xE2\x82\xAC/preis.txt", "9,99 \xE2\x82\xAC");
}

class DadExe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WhyNotReady().empty()) GTEST_FAIL() << WhyNotReady();
    WriteInputTree(folder_.File("in"));
  }

  std::string Path(const std::string& name) const { return folder_.File(name); }

  TempFolder folder_;
};

// The themes, their drawn logos and a plain-text info text too come out alike.
TEST_F(DadExe, PackWritesTheBytesLinuxDadWritesAndLinuxDadReadsThem) {
  WriteText(Path("info.txt"),
            "Gr\xC3\xBC\xC3\x9F"
            "e {aus} K\xC3\xB6ln, 5 \xE2\x82\xAC\r\n\r\nhttps://example.org/\n");
  const std::vector<std::vector<std::string>> methods = {{},
                                                         {"--store"},
                                                         {"--level", "1"},
                                                         {"--level", "9"},
                                                         {"--theme", "dark", "--info", "info.txt"},
                                                         {"--theme", "system", "--color", "OkBackColor=#123456"},
                                                         {"--theme", "classic", "--no-logo"}};
  for (const std::vector<std::string>& method : methods) {
    std::string options = "defaults";
    for (const std::string& option : method) options += " " + option;
    SCOPED_TRACE(options);
    std::vector<std::string> onLinux = {"pack", "-o", "linux.exe", "-p", kPassword, "--stub", StubPath(), "-q"};
    std::vector<std::string> onWindows = {"pack",    "-o",     "windows.exe",           "-p",
                                          kPassword, "--stub", WindowsPath(StubPath()), "-q"};
    for (auto* args : {&onLinux, &onWindows}) {
      args->insert(args->end(), method.begin(), method.end());
      args->push_back("in");
    }
    ASSERT_EQ(RunLinuxDad(onLinux, folder_.Path()).status, dad::kExitOk);
    const DadOutcome packed = RunDadExe(onWindows, folder_.Path());
    ASSERT_EQ(packed.status, dad::kExitOk) << packed.err;
    ASSERT_EQ(Difference(Path("windows.exe"), Path("linux.exe")), "");

    EXPECT_EQ(RunLinuxDad({"test", "windows.exe", "-p", kPassword, "-q"}, folder_.Path()).status, dad::kExitOk);
    fs::remove_all(Path("out"));
    EXPECT_EQ(RunLinuxDad({"extract", "windows.exe", "-p", kPassword, "-d", "out", "-q"}, folder_.Path()).status,
              dad::kExitOk);
    EXPECT_EQ(TreeOf(Path("out/in")), TreeOf(Path("in")));
  }
}

// Given the same salt (the variable only tests set), dad.exe derives the key
// with the extractor's Argon2id and Linux dad with libargon2: the same bytes.
TEST_F(DadExe, HardenedPackWritesTheBytesLinuxDadWrites) {
  setenv("OMBRIX_TEST_KDF_SALT", "000102030405060708090a0b0c0d0e0f", 1);
  const std::vector<std::string> kdf = {"--hardened", "--kdf-memory", "8", "--kdf-passes", "2", "-q", "in"};
  std::vector<std::string> onLinux = {"pack", "-o", "linux.exe", "-p", kPassword, "--stub", StubPath()};
  std::vector<std::string> onWindows = {"pack",    "-o",     "windows.exe",          "-p",
                                        kPassword, "--stub", WindowsPath(StubPath())};
  onLinux.insert(onLinux.end(), kdf.begin(), kdf.end());
  onWindows.insert(onWindows.end(), kdf.begin(), kdf.end());
  const DadOutcome linux = RunLinuxDad(onLinux, folder_.Path());
  const DadOutcome packed = RunDadExe(onWindows, folder_.Path());
  unsetenv("OMBRIX_TEST_KDF_SALT");
  ASSERT_EQ(linux.status, dad::kExitOk) << linux.err;
  ASSERT_EQ(packed.status, dad::kExitOk) << packed.err;
  EXPECT_EQ(Difference(Path("windows.exe"), Path("linux.exe")), "");
  const DadOutcome tested = RunDadExe({"test", "linux.exe", "-p", kPassword, "-q"}, folder_.Path());
  EXPECT_EQ(tested.status, dad::kExitOk) << tested.err;
}

// By default the stub beside dad.exe, the one of this run; then OMBRIX_STUB
// and --stub, as on Linux.
TEST_F(DadExe, PackTakesTheStubBesideItselfUnlessToldOtherwise) {
  WriteText(Path("other-stub.exe"), "MZ another stub");
  const std::string other = Path("other-stub.exe");
  struct Case {
    const char* what;
    std::vector<std::string> stubOption;
    std::optional<std::string> stubVariable;
    std::string expectedStub;
  };
  const Case cases[] = {
      {"beside dad.exe", {}, std::nullopt, StubPath()},
      {"OMBRIX_STUB", {}, WindowsPath(other), other},
      {"--stub before OMBRIX_STUB", {"--stub", WindowsPath(StubPath())}, WindowsPath(other), StubPath()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"pack", "-o", "windows.exe", "-p", kPassword, "-q"};
    args.insert(args.end(), c.stubOption.begin(), c.stubOption.end());
    args.push_back("in");
    const DadOutcome packed = RunDadExe(args, folder_.Path(), c.stubVariable);
    ASSERT_EQ(packed.status, dad::kExitOk) << packed.err;
    ASSERT_EQ(
        RunLinuxDad({"pack", "-o", "linux.exe", "-p", kPassword, "--stub", c.expectedStub, "-q", "in"}, folder_.Path())
            .status,
        dad::kExitOk);
    EXPECT_EQ(Difference(Path("windows.exe"), Path("linux.exe")), "");
  }
}

TEST_F(DadExe, ReadsWhatLinuxDadPacksWithTheSameOutputAndStatus) {
  ASSERT_EQ(
      RunLinuxDad({"pack", "-o", "archive.exe", "-p", kPassword, "--stub", StubPath(), "-q", "in"}, folder_.Path())
          .status,
      dad::kExitOk);
  const std::vector<std::vector<std::string>> commands = {
      {"list", "archive.exe", "-p", kPassword},
      {"list", "archive.exe", "-p", kPassword, "--json"},
      {"test", "archive.exe", "-p", kPassword},
      {"test", "archive.exe", "-p", kPassword, "--json"},
      {"info", "archive.exe"},
      {"info", "archive.exe", "--json"},
      {"list", "archive.exe", "-p", "falsch"},       // 4, wrong password
      {"test", "in/liesmich.txt", "-p", kPassword},  // 3, no archive
      {"extract", "fehlt.exe", "-p", kPassword},     // 2, no such file
      {"extract", "archive.exe", "--level", "3"},    // 2, usage
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1] + " " + command.back());
    const DadOutcome onLinux = RunLinuxDad(command, folder_.Path());
    const DadOutcome onWindows = RunDadExe(command, folder_.Path());
    EXPECT_EQ(onWindows.status, onLinux.status);
    EXPECT_EQ(onWindows.out, onLinux.out);
    EXPECT_EQ(onWindows.err, onLinux.err);
  }

  const std::vector<std::string> extract = {"extract", "archive.exe", "-p", kPassword, "-d", "out"};
  const DadOutcome onLinux = RunLinuxDad(extract, folder_.Path());
  ASSERT_EQ(onLinux.status, dad::kExitOk) << onLinux.err;
  fs::rename(Path("out"), Path("out-linux"));
  const DadOutcome onWindows = RunDadExe(extract, folder_.Path());
  EXPECT_EQ(onWindows.status, dad::kExitOk) << onWindows.err;
  EXPECT_EQ(onWindows.out, onLinux.out);
  EXPECT_EQ(TreeOf(Path("out")), TreeOf(Path("out-linux")));
  EXPECT_EQ(TreeOf(Path("out/in")), TreeOf(Path("in")));
}

// A name that CP1252 cannot hold is refused, named as typed, never mangled to
// '?': a stored name, an archive to read and a destination folder.
// Stored names the archive's code page cannot hold are refused by name; the
// host's own paths (the archive, -d) are read in full Unicode.
TEST_F(DadExe, StoredNamesOutsideCp1252AreRefusedByNameHostPathsAreNot) {
  const std::string omega = "\xCE\xA9.txt", chinese = "\xE4\xB8\xAD.txt";
  WriteText(Path(omega), "Omega");
  WriteText(Path("mixed/ok.txt"), "ok");
  WriteText(Path("mixed/" + chinese), "zhong");
  ASSERT_EQ(
      RunLinuxDad({"pack", "-o", "archive.exe", "-p", kPassword, "--stub", StubPath(), "-q", "in"}, folder_.Path())
          .status,
      dad::kExitOk);
  fs::copy_file(Path("archive.exe"), Path("\xE4\xB8\xAD.exe"));
  struct Case {
    std::vector<std::string> args;
    std::string name;
  };
  const Case cases[] = {
      {{"pack", "-o", "new.exe", "-p", kPassword, omega}, omega},
      {{"pack", "-o", "new.exe", "-p", kPassword, "mixed"}, chinese},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DadOutcome refused = RunDadExe(c.args, folder_.Path());
    EXPECT_EQ(refused.status, dad::kExitUsage);
    EXPECT_NE(refused.err.find(c.name), std::string::npos) << refused.err;
  }
  EXPECT_FALSE(fs::exists(Path("new.exe")));

  const DadOutcome listed = RunDadExe({"list", "\xE4\xB8\xAD.exe", "-p", kPassword}, folder_.Path());
  EXPECT_EQ(listed.status, dad::kExitOk) << listed.err;
  EXPECT_NE(listed.out.find("liesmich.txt"), std::string::npos) << listed.out;
  const DadOutcome extracted =
      RunDadExe({"extract", "archive.exe", "-p", kPassword, "-d", "\xCE\xA9mega", "-q"}, folder_.Path());
  EXPECT_EQ(extracted.status, dad::kExitOk) << extracted.err;
  EXPECT_EQ(TreeOf(Path("\xCE\xA9mega/in")), TreeOf(Path("in")));
}

using DadExeAndTheStub = WineTest;

// The package dad.exe makes with the stub beside it opens in the stub's
// window, which gives back the tree.
TEST_F(DadExeAndTheStub, PackageMadeByDadExeExtractsInTheWindow) {
  WriteInputTree(folder_.File("in"));
  const DadOutcome packed = RunDadExe({"pack", "-o", "ombrix.exe", "-p", "geheim", "-q", "in"}, folder_.Path());
  ASSERT_EQ(packed.status, dad::kExitOk) << packed.err;
  ASSERT_EQ(StartProgram().rfind("error", 0), std::string::npos);
  ASSERT_EQ(Ask("window 20000"), "");
  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  EXPECT_EQ(Ask("exit 30000"), "0");
  EXPECT_EQ(TreeOf(destination + "/in"), TreeOf(folder_.File("in")));
}

// A hardened package made by dad.exe opens in the stub's window.
TEST_F(DadExeAndTheStub, HardenedPackageMadeByDadExeExtractsInTheWindow) {
  WriteInputTree(folder_.File("in"));
  const DadOutcome packed =
      RunDadExe({"pack", "--hardened", "-o", "ombrix.exe", "-p", "geheim", "-q", "in"}, folder_.Path());
  ASSERT_EQ(packed.status, dad::kExitOk) << packed.err;
  ASSERT_EQ(StartProgram().rfind("error", 0), std::string::npos);
  ASSERT_EQ(Ask("window 20000"), "");
  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  EXPECT_EQ(Ask("exit 60000"), "0");
  EXPECT_EQ(TreeOf(destination + "/in"), TreeOf(folder_.File("in")));
}

}  // namespace
}  // namespace wine
