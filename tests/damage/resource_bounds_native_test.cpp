// Stored words that claim billions of entries or gigabytes of names, texts or
// blocks are refused before anything is allocated for them. The sanitizer's
// allocation hook sees every allocation of the program's run (startup, then
// OK) and of `dad test`; none may come near the size a word claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "archive/Run.h"
#include "dad/cli/ArchiveFile.h"
#include "dad/DadTestSupport.h"
#include "dad/writer/ArchiveWriter.h"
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

constexpr int32_t kHuge = 0x7FFFFFF0;
// Far above what the small archive needs, far below what any word claims.
constexpr size_t kAllocationBound = 16 << 20;

// Startup with the archive as the program file, then OK with the password.
void RunProgram(const std::string& archive, const std::string& destination) {
  headless::Reset();
  TMainForm& form = BuildMainWindow();
  platform::OverrideProgramFilePath(headless::WindowsPath(archive));
  StartupSequence(form);
  if (headless::Recorded().closeRequests == 0) {
    form.PasswordEdit->SetText("geheim");
    form.DestinationEdit->SetText(headless::WindowsPath(destination));
    RunExtraction(form);
  }
  ReleaseMainWindow();
  headless::Reset();
}

dad::WriterEntry SmallEntry() {
  dad::WriterEntry entry;
  entry.name = "C:\\Docs\\a.txt";
  entry.content = dad::Bytes(100, 'a');
  entry.zlibLevel = 9;
  return entry;
}

TEST(ResourceBounds, HugeWordsAreRefusedBeforeAllocation) {
  if (!WatchAllocations()) GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  struct Case {
    const char* word;
    void (*apply)(dad::ArchiveSpec&);
  };
  const Case cases[] = {
      {"EntryCount", [](dad::ArchiveSpec& s) { s.overrides.entryCount = kHuge; }},
      {"TableLength", [](dad::ArchiveSpec& s) { s.overrides.tableLength = kHuge; }},
      {"NameLength", [](dad::ArchiveSpec& s) { s.entries[0].overrides.nameLength = kHuge; }},
      {"EncryptedSize", [](dad::ArchiveSpec& s) { s.entries[0].overrides.encryptedSize = kHuge; }},
      {"PlainSize", [](dad::ArchiveSpec& s) { s.entries[0].overrides.plainSize = kHuge; }},
      {"notice length", [](dad::ArchiveSpec& s) { s.overrides.noticeLength = kHuge; }},
      {"caption length", [](dad::ArchiveSpec& s) { s.overrides.captionLength = kHuge; }},
      {"URL length", [](dad::ArchiveSpec& s) { s.overrides.urlLength = kHuge; }},
      {"logo PlainSize", [](dad::ArchiveSpec& s) { s.overrides.logoHeader[1] = kHuge; }},
      {"logo CompressedSize", [](dad::ArchiveSpec& s) { s.overrides.logoHeader[2] = kHuge; }},
      {"info PlainSize", [](dad::ArchiveSpec& s) { s.overrides.infoHeader[1] = kHuge; }},
      {"info CompressedSize", [](dad::ArchiveSpec& s) { s.overrides.infoHeader[2] = kHuge; }},
  };
  TempFolder folder;
  const std::string archive = folder.File("archive.exe");
  for (const Case& c : cases) {
    dad::ArchiveSpec spec = FullArchiveSpec();
    spec.entries = {SmallEntry()};
    c.apply(spec);
    dad::WriteArchive(spec, archive);
    ForgetAllocations();
    RunProgram(archive, folder.File("ziel"));
    const dadtest::DadResult tested = dadtest::RunDad({"test", "-q", "-p", "geheim", archive});
    EXPECT_LT(LargestAllocation(), kAllocationBound) << c.word;
    EXPECT_NE(tested.status, 0) << c.word;
  }
}

// A NameLength that fits inside a large table but claims far more than any
// name: the name would be copied and decrypted whole. The second entry's body
// makes the table large enough to hold the claim.
TEST(ResourceBounds, ANameClaimingMostOfTheTableIsRefused) {
  if (!WatchAllocations()) GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  TempFolder folder;
  const std::string archive = folder.File("archive.exe");
  dad::ArchiveSpec spec = FullArchiveSpec();
  dad::WriterEntry large;
  large.name = "C:\\gross.bin";
  large.content = dad::Bytes(kAllocationBound + (4 << 20), 'x');
  spec.entries = {SmallEntry(), large};
  spec.entries[0].overrides.nameLength = static_cast<int32_t>(kAllocationBound + (1 << 20));
  dad::WriteArchive(spec, archive);
  ForgetAllocations();
  RunProgram(archive, folder.File("ziel"));
  EXPECT_EQ(dadtest::RunDad({"test", "-q", "-p", "geheim", archive}).status, 3);
  EXPECT_LT(LargestAllocation(), kAllocationBound);
}

// The hook sees what the program allocates: without this the test above
// would pass with hooks that see nothing.
TEST(ResourceBounds, TheHookSeesALargeAllocation) {
  if (!WatchAllocations()) GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  ForgetAllocations();
  TMemoryStream stream;
  stream.SetSize(kAllocationBound);
  EXPECT_GE(LargestAllocation(), kAllocationBound);
}

// dad holds a record of every entry while it lists, tests or extracts: only
// what places and names the entry, so that a table of a million entries does
// not take gigabytes. 64 bytes and the name: the bound leaves room for the
// allocator's rounding of the names and for what opening the archive takes.
TEST(ResourceBounds, DadKeepsLittleMoreThanTheNamePerEntry) {
  if (!WatchAllocations()) GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  constexpr int kEntries = 20000;
  const std::string folder = "C:\\Ein Ordner mit langem Namen\\";
  dad::ArchiveSpec spec = FullArchiveSpec();
  for (int i = 0; i < kEntries; ++i) {
    dad::WriterEntry entry;
    entry.name = folder + std::to_string(i) + ".txt";
    spec.entries.push_back(entry);
  }
  TempFolder temp;
  const std::string path = temp.File("many.exe");
  dad::WriteArchive(spec, path);
  const size_t nameBytes = folder.size() + 10;

  for (const bool hardened : {false, true}) {
    SCOPED_TRACE(hardened ? "hardened" : "classic");
    if (hardened) {
      spec.hardened = dad::HardenedSpec{64, 1, 1, dad::Salt{}};
      spec.magic = dad::HardenedMagic(false);
      dad::WriteArchive(spec, path);
    }
    ForgetAllocations();
    {
      dad::ArchiveFile archive;
      std::ostringstream err;
      ASSERT_EQ(archive.Open(path, err), dad::kExitOk) << err.str();
      ASSERT_EQ(archive.Unlock(spec.password, err), dad::kExitOk) << err.str();
      ASSERT_EQ(archive.Entries().size(), static_cast<size_t>(kEntries));
      const size_t peak = PeakHeldBytes();
      std::cout << "[ memory   ] " << peak << " bytes held at most for " << kEntries << " entries with names of "
                << nameBytes << " bytes\n";
      EXPECT_LE(peak, kEntries * (64 + nameBytes + 16) + (1 << 20));
    }
  }
}

}  // namespace
