// Writes that fail, in a run started from the window (headless): a full disk,
// a folder part that is a file, a read-only target, a target that is a folder.
// Each time the entry counts as failed and is named in the box, an older file
// at the target stays as it was, and no partial file is left behind.
#include <filesystem>

#include "archive/ExtractionFixture_native.h"
#include "archive/Run.h"
#include "support/SmallFileSystem_native.h"
#include "support/WriteFaults_native.h"
#include "ui/MainWindow.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;
using Events = std::vector<std::string>;

const char kNotAllWritten[] = "box DAD Fehler: Nicht alle Dateien konnten entpackt werden!";

class WriteFault : public ExtractionTest {
 protected:
  void SetUp() override {
    ExtractionTest::SetUp();
    form_ = &BuildMainWindow();
  }
  void TearDown() override {
    ReleaseMainWindow();
    ExtractionTest::TearDown();
  }

  // Types the password and the destination and presses OK, as the user would.
  void RunInto(const std::vector<dad::WriterEntry>& entries, const std::string& destination) {
    Open(*form_, Spec(entries));
    form_->PasswordEdit->SetText("geheim");
    form_->DestinationEdit->SetText(destination);
    RunExtraction(*form_);
  }

  TMainForm* form_ = nullptr;
};

TEST_F(WriteFault, ATargetThatCannotBeWrittenKeepsWhatWasThere) {
  for (const WriteFaultCase& c : WriteFaultCases()) {
    SCOPED_TRACE(c.what);
    FreshFolder();
    ReleaseMainWindow();
    platform::headless::Reset();
    form_ = &BuildMainWindow();
    const std::string out = temp_->File("out");
    fs::create_directories(out);
    c.prepare(out);

    RunInto({StoredEntry(c.name, "new content"), StoredEntry("C:\\good.txt", "good")}, out);

    EXPECT_EQ(headless::Recorded().events, (Events{"beep 48", kNotAllWritten + std::string("\r\n") + c.name}));
    EXPECT_EQ(Content(out + "/" + c.keptPath), c.keptContent);
    EXPECT_EQ(Content(out + "/good.txt"), "good");
    EXPECT_EQ(PartFilesUnder(temp_->Path()), std::vector<std::string>{});
  }
}

// A body of 2 MiB on a 1 MiB file system: the write runs out of space half
// way. The next entry, written once the partial file is gone, still fits.
TEST_F(WriteFault, AFullDiskKeepsTheOlderFileAndLeavesNoPartialOne) {
  SmallFileSystem small(temp_->File("small"), 1 << 20);
  if (!small.WhyNot().empty()) GTEST_SKIP() << small.WhyNot();
  WriteHostFile(small.Path() + "/big.bin", "old");

  RunInto({StoredEntry("C:\\big.bin", NoiseBytes(2 << 20, 12345)), StoredEntry("C:\\after.txt", "fits")}, small.Path());

  EXPECT_EQ(headless::Recorded().events, (Events{"beep 48", kNotAllWritten + std::string("\r\nC:\\big.bin")}));
  EXPECT_EQ(Content(small.Path() + "/big.bin"), "old");
  EXPECT_EQ(Content(small.Path() + "/after.txt"), "fits");
  EXPECT_EQ(PartFilesUnder(temp_->Path()), std::vector<std::string>{});
}

}  // namespace
