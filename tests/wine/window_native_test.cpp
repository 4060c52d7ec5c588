// The main window as a person meets it: where it stands, what it says, where
// the focus goes, and how setup mode and the language change it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

using MainWindow = WineTest;

constexpr unsigned long kMaximizeBox = 0x00010000;   // WS_MAXIMIZEBOX
constexpr unsigned long kMinimizeBox = 0x00020000;   // WS_MINIMIZEBOX
constexpr unsigned long kSizingBorder = 0x00040000;  // WS_THICKFRAME

unsigned long Style(const std::string& reply) { return std::stoul(reply, nullptr, 16); }

dad::ArchiveSpec InLanguage(int language, int32_t magic = dad::kMagicPlain) {
  AppearanceRecord record = DistinctColors();
  record.LanguageCode = static_cast<uint8_t>(language);
  dad::ArchiveSpec spec = WithAppearance(PlainSpec(), record);
  spec.magic = magic;
  return spec;
}

TEST_F(MainWindow, StandsCentredWithoutMaximizeBox) {
  ASSERT_EQ(OpenWindow(PlainSpec()), "");
  EXPECT_EQ(Ask("text MainForm"), "Ombrix");
  // Centred, rounded down: on the suite's 1024 x 768 screen at (176, 157).
  const std::vector<long> screen = Numbers(Ask("screen"));
  ASSERT_EQ(screen.size(), 2u);
  const long left = (screen[0] - 672) / 2, top = (screen[1] - 453) / 2;
  EXPECT_EQ(Numbers(Ask("rect MainForm")), (std::vector<long>{left, top, left + 672, top + 453}));
  const unsigned long style = Style(Ask("style MainForm"));
  EXPECT_EQ(style & kMaximizeBox, 0u);
  EXPECT_EQ(style & (kMinimizeBox | kSizingBorder), kMinimizeBox | kSizingBorder);
  EXPECT_EQ(Ask("visible ProgressBar"), "0");
  EXPECT_EQ(Ask("text DestinationEdit"), ProgramFolder());
  EXPECT_EQ(Ask("text LinkLabel"), "<<< example.org >>>");
}

TEST_F(MainWindow, TabVisitsTheInputsInOrderAndNeverTheInfoView) {
  ASSERT_EQ(OpenWindow(PlainSpec()), "");
  EXPECT_EQ(Ask("focus"), "PasswordEdit");
  for (const char* next :
       {"DestinationEdit", "MaskButton", "BrowseButton", "OkButton", "CancelButton", "PasswordEdit"}) {
    Ask("key tab");
    EXPECT_EQ(Ask("focus"), next);
  }
  Ask("key shift+tab");
  EXPECT_EQ(Ask("focus"), "CancelButton");
}

struct LanguageCase {
  int language;
  const char *password, *destination, *ok, *cancel;
};

TEST_F(MainWindow, LabelsFollowTheArchiveLanguage) {
  const LanguageCase cases[] = {
      {0, "Passworteingabe", "Zielverzeichnis", "OK", "Beenden"},
      {1, "Password", "Destination", "OK", "Exit"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language));
    ASSERT_EQ(OpenWindow(InLanguage(c.language)), "");
    EXPECT_EQ(Ask("text PasswordLabel"), c.password);
    EXPECT_EQ(Ask("text DestinationLabel"), c.destination);
    EXPECT_EQ(Ask("text OkButton"), c.ok);
    EXPECT_EQ(Ask("text CancelButton"), c.cancel);
    Ask("kill");
  }
}

TEST_F(MainWindow, SetupModeHidesTheDestinationAndSaysSo) {
  ASSERT_EQ(OpenWindow(InLanguage(0, dad::kMagicSetup)), "");
  for (const char* control : {"DestinationEdit", "BrowseButton"}) {
    SCOPED_TRACE(control);
    EXPECT_EQ(Ask(std::string("visible ") + control), "0");
    EXPECT_EQ(Ask(std::string("enabled ") + control), "0");
  }
  EXPECT_EQ(Ask("text DestinationLabel"), "Installationsmodus");
  EXPECT_EQ(Ask("weight DestinationLabel"), "700");
  EXPECT_EQ(Ask("focus"), "PasswordEdit");
  // Hidden and disabled controls are skipped.
  for (const char* next : {"MaskButton", "OkButton", "CancelButton", "PasswordEdit"}) {
    Ask("key tab");
    EXPECT_EQ(Ask("focus"), next);
  }
}

// The focus moves when Enter comes up, and Enter never starts a run.
TEST_F(MainWindow, EnterMovesTheFocusOnWhenReleased) {
  struct Case {
    int32_t magic;
    std::vector<std::string> focusAfterEachEnter;
  };
  const Case cases[] = {
      {dad::kMagicPlain, {"DestinationEdit", "BrowseButton"}},
      {dad::kMagicSetup, {"OkButton"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    ASSERT_EQ(OpenWindow(InLanguage(0, c.magic)), "");
    std::string focus = "PasswordEdit";
    for (const std::string& expected : c.focusAfterEachEnter) {
      Ask("keydown enter");
      EXPECT_EQ(Ask("focus"), focus) << "moved when Enter went down";
      Ask("keyup enter");
      EXPECT_EQ(Ask("focus"), expected);
      focus = expected;
    }
    EXPECT_EQ(Ask("visible ProgressBar"), "0");
    EXPECT_EQ(Ask("box 300"), "error: timeout (after box 300)");
    Ask("kill");
  }
}

TEST_F(MainWindow, CancelBeforeAnyRunExits) {
  ASSERT_EQ(OpenWindow(PlainSpec()), "");
  Ask("click CancelButton");
  EXPECT_EQ(Ask("exit 15000"), "0");
}

// Outside a run the end of the session releases the window at once, and the
// program ends.
TEST_F(MainWindow, EndOfSessionEndsAnIdleProgram) {
  ASSERT_EQ(OpenWindow(PlainSpec()), "");
  EXPECT_EQ(Ask("endsession"), "");
  EXPECT_EQ(Ask("exit 15000"), "0");
}

// The shell opens whatever the link names; a program that stays open shows
// that it was opened (a browser here would end at once, with nothing to show).
TEST_F(MainWindow, LinkLabelOpensTheArchiveLink) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.linkUrl = "notepad.exe";
  ASSERT_EQ(OpenWindow(spec), "");
  Ask("click LinkLabel");
  EXPECT_NE(Ask("spawned notepad.exe 15000").rfind("error", 0), 0u) << "the link was not opened";
}

}  // namespace
}  // namespace wine
