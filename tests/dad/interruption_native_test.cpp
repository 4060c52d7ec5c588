// dad interrupted while it writes: the real program, signalled once it
// writes, must end with 128 and the signal's number, say so, and leave no
// file that is not whole (killed, it leaves none either: a new file has no
// name until it is whole) and every file that was there before; and part
// files a killed run left are removed when the same targets are written
// again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "dad/writer/ArchiveWriter.h"
#include "support/ArchiveFixture_native.h"
#include "support/Noise.h"
#include "support/TempFolder.h"
#include "DadTestSupport.h"

extern char** environ;

namespace dad {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBigSize = 48 << 20;

// The files under `root` that are not whole.
std::vector<std::string> PartialFilesUnder(const std::string& root) {
  std::vector<std::string> partial;
  if (!fs::exists(root)) return partial;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.file_size() != kBigSize) partial.push_back(entry.path().string());
  }
  return partial;
}

WriterEntry Big(const std::string& name, uint32_t seed) {
  NoiseSource noise(seed);
  WriterEntry entry;
  entry.name = name;
  entry.content.resize(kBigSize);
  for (size_t i = 0; i < entry.content.size(); ++i)
    entry.content[i] = static_cast<uint8_t>(i % 251 < 200 ? 'a' + i % 7 : noise.Byte());
  entry.zlibLevel = 1;
  return entry;
}

class DadInterrupted : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    ArchiveSpec spec = FullArchiveSpec();
    for (uint32_t i = 0; i < 4; ++i) spec.entries.push_back(Big("C:\\big\\b" + std::to_string(i) + ".bin", i));
    WriteArchive(spec, folder_->File("big.exe"));
    // Both targets will exist: the small one is refused or replaced, the big
    // one is written beside itself, so that its part file shows the write
    // (in a folder of its own: the walk's part file takes one name a folder).
    spec.entries = {Big("C:\\old\\big\\big.bin", 9)};
    spec.entries.insert(spec.entries.begin(),
                        WriterEntry{"C:\\old\\a.txt", Bytes{'n', 'e', 'w'}, "", std::nullopt, false, {}});
    WriteArchive(spec, folder_->File("old.exe"));
  }
  static void TearDownTestSuite() { delete folder_; }

  // dad extract of `archive` into `out`, signalled `settle` after `writing`
  // says that dad, of this process id, writes.
  int ExtractSignalled(const std::string& archive, int jobs, int signal, const std::string& out,
                       const std::function<bool(pid_t)>& writing, std::chrono::milliseconds settle, std::string& err) {
    const std::string errFile = folder_->File("err.txt");
    const std::string j = std::to_string(jobs);
    std::vector<std::string> args = {OMBRIX_DAD, "extract", folder_->File(archive), "-p", "geheim", "-d", out, "-q",
                                     "-j",       j};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, OMBRIX_DAD, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writing(pid) && std::chrono::steady_clock::now() < until) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "dad ended before it wrote";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(settle);
    kill(pid, signal);
    waitpid(pid, &status, 0);
    err = dadtest::ReadFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  static TempFolder* folder_;
};

TempFolder* DadInterrupted::folder_ = nullptr;

TEST_F(DadInterrupted, EndsSayingSoAndLeavesNoPartialFile) {
  const std::string removed = "dad: interrupted; the files not written whole were removed\n";
  struct Case {
    int jobs, signal, status;
    std::string err;
  };
  for (const Case& c :
       {Case{4, SIGINT, 130, removed}, Case{4, SIGTERM, 143, removed}, Case{1, SIGINT, 130, removed},
        Case{2, SIGHUP, 129, removed}, Case{4, SIGKILL, -SIGKILL, ""}, Case{1, SIGKILL, -SIGKILL, ""}}) {
    SCOPED_TRACE("-j " + std::to_string(c.jobs) + ", signal " + std::to_string(c.signal));
    const std::string out = folder_->File("out");
    fs::remove_all(out);
    std::string err;
    // The folder is made right before the first body.
    const auto writing = [&out](pid_t) { return fs::exists(out + "/big"); };
    EXPECT_EQ(ExtractSignalled("big.exe", c.jobs, c.signal, out, writing, std::chrono::milliseconds(30), err),
              c.status);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(PartialFilesUnder(out), std::vector<std::string>{});
    EXPECT_EQ(dadtest::PartFilesUnder(out), std::vector<std::string>{});
  }
}

// A target that was there before is the user's: signalled while a later
// entry is written, dad keeps it, replaced whole or refused (read-only) as
// without the signal.
TEST_F(DadInterrupted, KeepsTheFilesThatWereThere) {
  struct Case {
    int jobs;
    bool readOnly;
  };
  for (const Case& c : {Case{1, false}, Case{4, false}, Case{1, true}, Case{4, true}}) {
    SCOPED_TRACE("-j " + std::to_string(c.jobs) + (c.readOnly ? ", read-only" : ", writable"));
    const std::string out = folder_->File("kept");
    fs::remove_all(out);
    dadtest::WriteFile(out + "/old/a.txt", "old");
    dadtest::WriteFile(out + "/old/big/big.bin", "old big");
    if (c.readOnly)
      fs::permissions(out + "/old/a.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    std::string err;
    // The small entry is done or refused once the big one's part file is
    // written (it has no name until it is whole).
    const auto writing = [&out](pid_t pid) { return dadtest::WritesUnder(pid, out + "/old/big"); };
    EXPECT_EQ(ExtractSignalled("old.exe", c.jobs, SIGINT, out, writing, std::chrono::milliseconds(0), err), 130);
    EXPECT_EQ(err, "dad: interrupted; the files not written whole were removed\n");
    const std::string small = dadtest::ReadFile(out + "/old/a.txt");
    if (c.readOnly) {
      EXPECT_EQ(small, "old");
    } else {
      EXPECT_TRUE(small == "old" || small == "new") << small;
    }
    EXPECT_TRUE(dadtest::ReadFile(out + "/old/big/big.bin") == "old big") << "the older big.bin is not kept as it was";
    EXPECT_EQ(dadtest::PartFilesUnder(out), std::vector<std::string>{});
  }
}

// Part files as a killed run leaves them, under the workers' name and the
// walk's, beside a stored file named like a part file, which stays.
TEST(LeftoverParts, AreRemovedWhenTheirTargetsAreWrittenAgain) {
  TempFolder temp;
  ArchiveSpec spec = FullArchiveSpec();
  for (const char* name : {"C:\\d\\a.txt", "C:\\e\\kept.ombrix-part", "C:\\e\\b.txt"}) {
    WriterEntry entry;
    entry.name = name;
    entry.content = Bytes{'x'};
    spec.entries.push_back(entry);
  }
  WriteArchive(spec, temp.File("a.exe"));
  for (const char* jobs : {"1", "4"}) {
    const std::string out = temp.File(std::string("out") + jobs);
    for (const char* left : {"/d/a.txt.ombrix-part", "/d/~.ombrix-part", "/e/b.txt.ombrix-part"}) {
      dadtest::WriteFile(out + left, "left by a killed run");
    }
    const dadtest::DadResult result =
        dadtest::RunDad({"extract", temp.File("a.exe"), "-p", "geheim", "-d", out, "-q", "-j", jobs});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dadtest::PartFilesUnder(out), std::vector<std::string>{out + "/e/kept.ombrix-part"}) << "-j " << jobs;
  }
}

}  // namespace
}  // namespace dad
