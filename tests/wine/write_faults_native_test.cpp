// Writes that fail in the real stub: a full disk, a folder part that is a
// file, a read-only target (the attribute Wine reads from the write bits), a
// target that is a folder. The entry is named in the error box, an older file
// at the target stays as it was, and no partial file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/Noise.h"
#include "support/SmallFileSystem_native.h"
#include "support/WriteFaults_native.h"
#include "wine/WineTest.h"

namespace fs = std::filesystem;

namespace wine {
namespace {

using WriteFault = WineTest;

const std::string kNotAllWritten = "Nicht alle Dateien konnten entpackt werden!";

std::string HostFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

dad::WriterEntry Entry(const std::string& name, const std::string& content) {
  dad::WriterEntry entry;
  entry.name = name;
  entry.content.assign(content.begin(), content.end());
  return entry;
}

TEST_F(WriteFault, ATargetThatCannotBeWrittenKeepsWhatWasThere) {
  for (const WriteFaultCase& c : WriteFaultCases()) {
    SCOPED_TRACE(c.what);
    const std::string out = folder_.File(std::string("out-") + std::to_string(&c - WriteFaultCases().data()));
    fs::create_directories(out);
    c.prepare(out);
    dad::ArchiveSpec spec = PlainSpec();
    spec.entries = {Entry(c.name, "new content"), Entry("C:\\good.txt", "good")};
    if (&c != &WriteFaultCases().front()) Ask("kill");  // the window of the case before stays open after its box
    ASSERT_EQ(OpenWindow(spec), "");

    EXPECT_EQ(ExtractExpectingErrorBox(out), kNotAllWritten + "\r\n" + c.name);
    EXPECT_EQ(HostFileText(out + "/" + c.keptPath), c.keptContent);
    EXPECT_EQ(HostFileText(out + "/good.txt"), "good");
    EXPECT_EQ(PartFilesUnder(folder_.Path()), std::vector<std::string>{});
  }
}

// A body of 2 MiB on a 1 MiB file system: the write runs out of space half
// way. The next entry, written once the partial file is gone, still fits.
TEST_F(WriteFault, AFullDiskKeepsTheOlderFileAndLeavesNoPartialOne) {
  SmallFileSystem small(folder_.File("small"), 1 << 20);
  if (!small.WhyNot().empty()) GTEST_SKIP() << small.WhyNot();
  WriteHostFile(small.Path() + "/big.bin", "old");
  const std::string noise = NoiseBytes(2 << 20, 1);
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries = {Entry("C:\\big.bin", noise), Entry("C:\\after.txt", "fits")};
  ASSERT_EQ(OpenWindow(spec), "");

  EXPECT_EQ(ExtractExpectingErrorBox(small.Path()), kNotAllWritten + "\r\nC:\\big.bin");
  EXPECT_EQ(HostFileText(small.Path() + "/big.bin"), "old");
  EXPECT_EQ(HostFileText(small.Path() + "/after.txt"), "fits");
  EXPECT_EQ(PartFilesUnder(folder_.Path()), std::vector<std::string>{});
  Ask("kill");  // before the file system goes
}

}  // namespace
}  // namespace wine
