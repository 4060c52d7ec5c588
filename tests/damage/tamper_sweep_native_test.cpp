// Tampering sweep over a hardened archive: every byte of every entry (its
// header words, NameLength, name ciphertext, body ciphertext and tag; every
// 23rd byte of the long body) changed by xor 0x01 and xor 0x80, each variant
// through the program's own run in the headless window and through `dad
// test` on one worker and on four. Promises:
// - a byte of StoredSize, PlainSize, RunAfterFlag, the name, the body or the
//   tag: that entry, and only that one, fails with the authentication reason;
//   every other entry is written with its content;
// - a byte of EncryptedSize or NameLength (which place the entries after it):
//   that entry is not written, and nothing is written that is not an entry's
//   own content;
// - never a part file left, never a file outside the destination;
// - dad test -j 4 reports what -j 1 reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "archive/EntryBody.h"
#include "archive/Run.h"
#include "base/LocalizedText.h"
#include "dad/DadTestSupport.h"
#include "dad/writer/ArchiveWriter.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/ArchiveFixture_native.h"
#include "support/Noise.h"
#include "support/TempFolder.h"
#include "support/WriterEntry.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"

namespace fs = std::filesystem;
namespace headless = platform::headless;

namespace {

const char kPassword[] = "geheim";

struct Original {
  std::string relative;  // host path under the destination
  dad::WriterEntry entry;
};

std::vector<Original> Originals() {
  return {{"Docs/liesmich.txt", Entry("C:\\Docs\\liesmich.txt", BytesOf(std::string(600, 'a')), true)},
          {"bild.bmp", Entry("C:\\bild.bmp", NoiseVector(40, 4711), false)},
          {"leer.txt", Entry("C:\\leer.txt", {}, false)},
          {"Daten/gross.bin", Entry("C:\\Daten\\gross.bin", NoiseVector(3000, 4711), true)}};
}

// The parts of an entry a byte can lie in.
enum class Part { Words, PlaceWords, Name, Body, Tag };

class TamperSweep : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (fs::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    folder_ = new TempFolder();
    dad::ArchiveSpec spec = FullArchiveSpec();
    spec.password = kPassword;
    spec.notice.clear();
    spec.hardened = dad::HardenedSpec{64, 1, 1, dad::Salt{}};
    spec.magic = dad::HardenedMagic(false);
    for (const Original& original : Originals()) spec.entries.push_back(original.entry);
    const std::string path = folder_->File("original.exe");
    layout_ = new dad::ArchiveLayout(dad::WriteArchive(spec, path));
    std::ifstream file(path, std::ios::binary);
    archive_ = new dad::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  static void TearDownTestSuite() {
    delete archive_;
    delete layout_;
    delete folder_;
  }

  static Part PartAt(const dad::EntryLayout& entry, int64_t offset) {
    const int64_t word = offset - entry.headerOffset;
    if (word < 16) return word / 4 == 2 ? Part::PlaceWords : Part::Words;
    if (offset < entry.nameOffset) return Part::PlaceWords;
    if (offset < entry.bodyOffset) return Part::Name;
    return offset < entry.tagOffset ? Part::Body : Part::Tag;
  }

  static int FilesUnder(const fs::path& folder) {
    int count = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder)) count += item.is_regular_file() ? 1 : 0;
    return count;
  }

  std::string Archive() const { return work_.File("archive.exe"); }
  std::string Destination() const { return work_.File("ziel"); }

  // The entries the program's run did not write, with their reasons.
  std::vector<TFailedEntry> RunProgram(void (*partFileNoted)(TMainForm&, const std::string&, TPartFileStep) = nullptr) {
    headless::Reset();
    TMainForm& form = BuildMainWindow();
    form.Hooks.PartFileNoted = partFileNoted;
    platform::OverrideProgramFilePath(headless::WindowsPath(Archive()));
    StartupSequence(form);
    form.PasswordEdit->SetText(kPassword);
    form.DestinationEdit->SetText(headless::WindowsPath(Destination()));
    RunExtraction(form);
    std::vector<TFailedEntry> failed = form.FailedEntries;
    ReleaseMainWindow();
    headless::Reset();
    return failed;
  }

  // Problems with one variant: entry `hit` changed in `part`.
  std::vector<std::string> Check(const dad::Bytes& bytes, size_t hit, Part part) {
    std::vector<std::string> problems;
    std::ofstream(Archive(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    fs::remove_all(Destination());
    fs::create_directories(Destination());
    const std::vector<TFailedEntry> failed = RunProgram();
    const std::vector<Original> originals = Originals();
    const bool placed = part != Part::PlaceWords;
    // A changed name ciphertext decrypts to another name, which is reported.
    if (placed && (failed.size() != 1 || failed[0].Reason != kAuthenticationFails ||
                   (part != Part::Name && failed[0].Name != originals[hit].entry.name))) {
      std::string got;
      for (const TFailedEntry& f : failed) got += " [" + f.Name + ": " + f.Reason + "]";
      problems.push_back("the run failed:" + got);
    }
    for (const auto& item : fs::recursive_directory_iterator(work_.Path())) {
      if (!item.is_regular_file()) continue;
      const std::string relative = fs::relative(item.path(), work_.Path()).generic_string();
      if (relative == "archive.exe") continue;
      if (relative.compare(0, 5, "ziel/") != 0) {
        problems.push_back("written outside the destination: " + relative);
        continue;
      }
      auto original = std::find_if(originals.begin(), originals.end(),
                                   [&](const Original& o) { return o.relative == relative.substr(5); });
      if (original == originals.end()) {
        problems.push_back("unexpected file: " + relative);
      } else if (static_cast<size_t>(original - originals.begin()) == hit) {
        problems.push_back("the changed entry was written: " + relative);
      } else if (dadtest::ReadFile(item.path().string()) !=
                 std::string(original->entry.content.begin(), original->entry.content.end())) {
        problems.push_back("wrong content: " + relative);
      }
    }
    for (const auto& item : fs::recursive_directory_iterator(Destination())) {
      if (item.is_directory() && FilesUnder(item.path()) == 0) {
        problems.push_back("a folder made for nothing: " + fs::relative(item.path(), work_.Path()).generic_string());
      }
    }
    if (placed) {
      for (size_t k = 0; k < originals.size(); ++k) {
        if (k != hit && !fs::exists(Destination() + "/" + originals[k].relative)) {
          problems.push_back("not written: " + originals[k].relative);
        }
      }
    }
    const dadtest::DadResult one = dadtest::RunDad({"test", "--json", "-j", "1", "-p", kPassword, Archive()});
    const dadtest::DadResult four = dadtest::RunDad({"test", "--json", "-j", "4", "-p", kPassword, Archive()});
    if (one.status != four.status || one.out != four.out || one.err != four.err) {
      problems.push_back("dad test -j 4 differs from -j 1");
    }
    if (placed && (one.status != dad::kExitEntriesFailed || one.out.find(kAuthenticationFails) == std::string::npos)) {
      problems.push_back("dad test: status " + std::to_string(one.status) + " " + one.out + one.err);
    }
    return problems;
  }

  static TempFolder* folder_;
  static dad::ArchiveLayout* layout_;
  static dad::Bytes* archive_;
  TempFolder work_;
};

TempFolder* TamperSweep::folder_ = nullptr;
dad::ArchiveLayout* TamperSweep::layout_ = nullptr;
dad::Bytes* TamperSweep::archive_ = nullptr;

TEST_F(TamperSweep, UntouchedArchiveExtractsWhole) {
  std::ofstream(Archive(), std::ios::binary)
      .write(reinterpret_cast<const char*>(archive_->data()), static_cast<std::streamsize>(archive_->size()));
  fs::create_directories(Destination());
  EXPECT_TRUE(RunProgram().empty());
  for (const Original& original : Originals()) {
    EXPECT_EQ(dadtest::ReadFile(Destination() + "/" + original.relative),
              std::string(original.entry.content.begin(), original.entry.content.end()));
  }
  EXPECT_EQ(dadtest::RunDad({"test", "-q", "-p", kPassword, Archive()}).status, dad::kExitOk);
}

// What no entry's tag covers: an EntryCount of 0 leaves no tag to fail, and
// the magic says whether the archive is a setup one. The check value binds
// both, so the right password no longer opens the changed archive.
TEST_F(TamperSweep, TheEntryCountAndTheMagicFailThePasswordCheck) {
  auto word = [](dad::Bytes& bytes, size_t at, int32_t value) {
    const dad::Bytes le = dad::WordBytes(value);
    std::copy(le.begin(), le.end(), bytes.begin() + static_cast<long>(at));
  };
  struct Case {
    const char* name;
    size_t at;
    int32_t value;
  } const cases[] = {
      {"the table emptied", static_cast<size_t>(layout_->tableOffset), 0},
      {"the table one entry short", static_cast<size_t>(layout_->tableOffset), 3},
      {"the setup flag set", archive_->size() - 4, dad::HardenedMagic(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dad::Bytes bytes = *archive_;
    word(bytes, c.at, c.value);
    std::ofstream(Archive(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const dadtest::DadResult result = dadtest::RunDad({"test", "-q", "-p", kPassword, Archive()});
    EXPECT_EQ(result.status, dad::kExitWrongPassword) << result.out << result.err;
    EXPECT_NE(result.err.find("wrong password"), std::string::npos) << result.err;
  }
}

// Archives written before the check value took the EntryCount and the magic
// stay readable, with every entry; for them an emptied table still passes.
TEST_F(TamperSweep, AnArchiveWithTheEarlierCheckValueStillOpens) {
  dad::ArchiveSpec spec = FullArchiveSpec();
  spec.password = kPassword;
  spec.notice.clear();
  spec.magic = dad::HardenedMagic(false);
  spec.hardened = dad::HardenedSpec{64, 1, 1, dad::Salt{}, true};
  for (const Original& original : Originals()) spec.entries.push_back(original.entry);
  dad::WriteArchive(spec, Archive());
  dadtest::DadResult result = dadtest::RunDad({"test", "-q", "-p", kPassword, Archive()});
  EXPECT_EQ(result.status, dad::kExitOk) << result.out << result.err;
  result = dadtest::RunDad({"test", "-q", "-p", "not the password", Archive()});
  EXPECT_EQ(result.status, dad::kExitWrongPassword) << result.out << result.err;
}

// While a changed entry is written, nothing of it has a name or a folder of
// its own: its body goes to a part file in a folder that was there, and its
// folders are made only once its tag matches.
struct WatchedWrite {
  static std::string target, folder;
  static std::vector<std::string> seen;
  static void Noted(TMainForm&, const std::string& part, TPartFileStep step) {
    if (step != TPartFileStep::Made) return;
    if (part == target) seen.push_back("the part file is the target");
    if (platform::FileExists(target)) seen.push_back("the target exists during the write");
    if (platform::FolderExists(folder)) seen.push_back("the target's folder exists during the write");
  }
};
std::string WatchedWrite::target, WatchedWrite::folder;
std::vector<std::string> WatchedWrite::seen;

TEST_F(TamperSweep, AChangedEntryMakesNoNameOrFolderOfItsOwn) {
  const dad::EntryLayout& big = layout_->entries[3];  // Daten\gross.bin
  dad::Bytes bytes = *archive_;
  bytes[static_cast<size_t>(big.bodyOffset + big.encryptedSize / 2)] ^= 0x01;
  std::ofstream(Archive(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string folder = Destination() + "/Daten";
  WatchedWrite::target = headless::WindowsPath(folder + "/gross.bin");
  WatchedWrite::folder = headless::WindowsPath(folder);
  WatchedWrite::seen.clear();
  fs::create_directories(Destination());
  const std::vector<TFailedEntry> failed = RunProgram(&WatchedWrite::Noted);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].Reason, kAuthenticationFails);
  EXPECT_EQ(WatchedWrite::seen, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(folder)) << "the window's walk";

  for (const char* workers : {"1", "4"}) {
    fs::remove_all(Destination());
    fs::create_directories(Destination());
    const dadtest::DadResult result =
        dadtest::RunDad({"extract", "-q", "-j", workers, "-p", kPassword, "-d", Destination(), Archive()});
    EXPECT_EQ(result.status, dad::kExitEntriesFailed) << result.out << result.err;
    EXPECT_FALSE(fs::exists(folder)) << "dad extract -j " << workers;
    EXPECT_TRUE(fs::exists(Destination() + "/Docs/liesmich.txt")) << "dad extract -j " << workers;
  }
}

TEST_F(TamperSweep, EveryByteOfEveryEntry) {
  int variants = 0, failing = 0;
  for (size_t k = 0; k < layout_->entries.size(); ++k) {
    const dad::EntryLayout& entry = layout_->entries[k];
    for (int64_t offset = entry.headerOffset; offset < entry.tagOffset + 32; ++offset) {
      const Part part = PartAt(entry, offset);
      if (part == Part::Body && entry.encryptedSize > 512 && (offset - entry.bodyOffset) % 23 != 0) continue;
      for (uint8_t mask : {0x01, 0x80}) {
        dad::Bytes bytes = *archive_;
        bytes[static_cast<size_t>(offset)] ^= mask;
        ++variants;
        const std::vector<std::string> problems = Check(bytes, k, part);
        if (problems.empty()) continue;
        ++failing;
        for (const std::string& problem : problems) {
          ADD_FAILURE() << "entry " << k << ", byte " << offset << " xor " << int(mask) << ": " << problem;
        }
        if (failing >= 20) FAIL() << "stopping after 20 failing variants";
      }
    }
  }
  std::cout << "[ sweep    ] " << variants << " variants, " << failing << " failing\n";
}

}  // namespace
