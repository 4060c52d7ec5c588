// The hardened form's KDF record: a wrong password gets today's box and
// counts as an attempt; parameters beyond the bounds the extractor accepts
// (memory that a 32-bit process cannot hold, zero passes or lanes, less
// memory than the lanes need) are refused before anything is allocated, by
// the program's run and by `dad test`.
#include <gtest/gtest.h>

#include "archive/Run.h"
#include "base/LocalizedText.h"
#include "crypto/Argon2id.h"
#include "dad/DadTestSupport.h"
#include "dad/writer/ArchiveWriter.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/AllocationWatch_native.h"
#include "support/ArchiveFixture_native.h"
#include "support/TempFolder.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"

namespace {

namespace headless = platform::headless;

// 16 << 20 is 16 MiB, well above what the small archive needs and far below what the largest
// refused claims, such as 0xFFFFFFFF KiB, would take.
constexpr size_t kAllocationBound = 16 << 20;

// Startup, then OK with `password`: the texts of the boxes shown.
std::vector<std::string> RunProgram(const std::string& archive, const std::string& password, int32_t* attempts) {
  // Reset before the run so that Recorded() holds only this run's boxes, and again after release
  // so that the next run starts empty.
  headless::Reset();
  TMainForm& form = BuildMainWindow();
  platform::OverrideProgramFilePath(headless::WindowsPath(archive));
  StartupSequence(form);
  form.PasswordEdit->SetText(password);
  form.DestinationEdit->SetText(headless::WindowsPath(archive + ".ziel"));
  RunExtraction(form);
  // The caller may pass null when it does not need the count.
  if (attempts) *attempts = form.FailedAttempts;
  std::vector<std::string> boxes;
  // The list also takes any box shown during startup, not only those from OK.
  for (const headless::MessageBoxCall& box : headless::Recorded().messageBoxes) boxes.push_back(box.text);
  ReleaseMainWindow();
  headless::Reset();
  return boxes;
}

// Returns the layout so that a caller can find the record at digestOffset and patch it.
dad::ArchiveLayout WriteHardened(const std::string& archive) {
  dad::ArchiveSpec spec = FullArchiveSpec();
  spec.notice.clear();
  spec.appearance[96] = 0;  // German, so that the boxes have their texts
  spec.hardened = dad::HardenedSpec{256, 1, 1, std::nullopt};
  spec.magic = dad::HardenedMagic(false);
  dad::WriterEntry entry;
  entry.name = "C:\\Docs\\a.txt";
  entry.content = dad::Bytes(100, 'a');
  spec.entries = {entry};
  return dad::WriteArchive(spec, archive);
}

TEST(KdfRecord, WrongPasswordGetsTodaysBoxAndCountsAnAttempt) {
  TempFolder folder;
  const std::string archive = folder.File("archive.exe");
  WriteHardened(archive);
  int32_t attempts = 0;
  // The literal is split so that the hex escape \xBC does not take the following 'f' as one more
  // hex digit.
  EXPECT_EQ(RunProgram(archive, "falsch", &attempts), std::vector<std::string>{"Pr\xC3\xBC"
                                                                               "fsummenfehler"});
  EXPECT_EQ(attempts, 1);
  // An empty list means the right password opens the same archive without any box.
  EXPECT_EQ(RunProgram(archive, "geheim", nullptr), std::vector<std::string>{});
  // dad refuses the wrong password with status 4, where a refused record below gives 3.
  EXPECT_EQ(dadtest::RunDad({"test", "-q", "-p", "falsch", archive}).status, 4);
}

TEST(KdfRecord, ParametersBeyondTheBoundsAreRefusedBeforeAllocation) {
  if (!WatchAllocations()) GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  struct Case {
    const char* what;
    uint32_t memoryKiB, passes, lanes;
  } const cases[] = {
      {"4 GiB of memory", 0xFFFFFFFF, 1, 1},
      {"just over the 32-bit bound", kArgon2MaxMemoryKiB + 1, 1, 1},
      {"zero passes", 256, 0, 1},
      {"too many passes", 256, kArgon2MaxPasses + 1, 1},
      {"zero lanes", 256, 1, 0},
      {"too many lanes", 1024, 1, kArgon2MaxLanes + 1},
      {"less than 8 KiB a lane", 31, 1, 4},
  };
  TempFolder folder;
  const std::string archive = folder.File("archive.exe");
  for (const Case& c : cases) {
    // The archive is written anew for each case, so that only this case's patch is in the file.
    const dad::ArchiveLayout layout = WriteHardened(archive);
    dad::Bytes words;
    // The words go in as memory, passes, lanes; the cast keeps the bits, so 0xFFFFFFFF is written
    // as -1.
    for (uint32_t word : {c.memoryKiB, c.passes, c.lanes}) {
      const dad::Bytes bytes = dad::WordBytes(static_cast<int32_t>(word));
      words.insert(words.end(), bytes.begin(), bytes.end());
    }
    dad::PatchFile(archive, layout.digestOffset + 16, words);
    // Forgotten after writing, so that the writer's own allocations do not count against the
    // bound.
    ForgetAllocations();
    // Language 0 matches appearance[96] = 0, and the text is converted from CP1252 to UTF-8 as the
    // window shows it.
    EXPECT_EQ(RunProgram(archive, "geheim", nullptr),
              std::vector<std::string>{Cp1252ToUtf8(LocalizedText(0, "Keine g\xFCltige Roreriderizaz-Datei"))})
        << c.what;
    const dadtest::DadResult tested = dadtest::RunDad({"test", "-q", "-p", "geheim", archive});
    EXPECT_EQ(tested.status, 3) << c.what << ": " << tested.err;
    // Measured once over both the run and dad test, since nothing was forgotten between them.
    EXPECT_LT(LargestAllocation(), kAllocationBound) << c.what;
  }
}

}  // namespace
