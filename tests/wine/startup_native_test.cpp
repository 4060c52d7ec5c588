// What the program does between its start and the first input: it closes at
// once and silently without a readable archive, never showing its window, and
// asks the notice question before it shows the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

using Startup = WineTest;

// A modal box would keep the program from ending, so an exit within the wait
// with code 0 also shows that no message was given; the driver's hook sees a
// window shown for however short a time.
TEST_F(Startup, ClosesSilentlyWithoutAnArchive) {
  std::filesystem::copy_file(StubPath(), ProgramPath());
  ASSERT_NE(StartProgram().rfind("error", 0), 0u);
  EXPECT_EQ(Ask("quietexit 15000"), "0");
}

TEST_F(Startup, ClosesSilentlyWithRandomBytesAppended) {
  std::filesystem::copy_file(StubPath(), ProgramPath());
  std::mt19937 random(20261211);
  dad::Bytes noise(5000);
  for (auto& byte : noise) byte = static_cast<uint8_t>(random());
  {
    std::ofstream out(ProgramPath(), std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size()));
  }
  ASSERT_NE(StartProgram().rfind("error", 0), 0u);
  EXPECT_EQ(Ask("quietexit 15000"), "0");
}

TEST_F(Startup, NoticeAnsweredNoClosesBeforeAnyInput) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.notice = "Nur f\xFCr Testzwecke. Weiter?";
  WriteProgram(spec);
  StartProgram();
  EXPECT_EQ(Ask("box 20000"), "Hinweis");
  EXPECT_EQ(Ask("boxtext"), spec.notice);
  EXPECT_EQ(Ask("boxowner"), "none");
  EXPECT_EQ(Ask("answer no"), "");
  EXPECT_EQ(Ask("exit 15000"), "0");
  EXPECT_EQ(Ask("shown"), "0");
}

TEST_F(Startup, NoticeAnsweredYesLeavesTheWindowOpen) {
  dad::ArchiveSpec spec = WithAppearance(PlainSpec(), [] {
    AppearanceRecord record = DistinctColors();
    record.LanguageCode = 1;
    return record;
  }());
  spec.notice = "For testing only. Go on?";
  WriteProgram(spec);
  StartProgram();
  EXPECT_EQ(Ask("box 20000"), "Hint");
  EXPECT_EQ(Ask("answer yes"), "");
  EXPECT_EQ(Ask("window 15000"), "");
  EXPECT_EQ(Ask("shown"), "1");
  EXPECT_EQ(Ask("text MainForm"), "Ombrix");
  EXPECT_EQ(Ask("exit 1000"), "error: timeout (after exit 1000)");
}

}  // namespace
}  // namespace wine
