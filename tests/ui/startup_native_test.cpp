// The startup sequence over archives made by the archive writer, and one run
// driven through the window.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/ArchiveFixture_native.h"
#include "support/TempFolder.h"
#include "ui/Program.h"
#include "ui/Startup.h"
#include "WindowFixture.h"

namespace {

using platform::headless::WindowsPath;

// Each test gets its own temporary folder holding ombrix.exe. Start points the program path at
// that file, in its Windows form, and runs StartupSequence on the fixture's form. The result says
// whether the window is to be shown.
class StartupTest : public WindowTest {
 protected:
  // Writes the archive, points the program file at it and runs the startup:
  // whether the window is to be shown.
  bool StartOn(const dad::ArchiveSpec& spec) {
    dad::WriteArchive(spec, ProgramFile());
    return Start();
  }
  bool StartOnPlainProgram() {
    // A program file with nothing appended, so startup finds no archive in it.
    std::ofstream(ProgramFile(), std::ios::binary) << "MZ a program with nothing appended";
    return Start();
  }
  std::string ProgramFile() const { return folder_.File("ombrix.exe"); }
  const TempFolder& Folder() const { return folder_; }

  // Every item present, German, no notice.
  static dad::ArchiveSpec QuietSpec() {
    dad::ArchiveSpec spec = FullArchiveSpec();
    // Byte 96 of the appearance block chooses the language: 0 keeps German, and the tests set 1
    // for English.
    spec.appearance[96] = 0;
    spec.notice.clear();
    return spec;
  }

 private:
  bool Start() {
    platform::OverrideProgramFilePath(WindowsPath(ProgramFile()));
    return StartupSequence(Form());
  }
  TempFolder folder_;
};

// No archive: startup returns false and records nothing. The destination edit already holds the
// program's folder with a trailing backslash, while the other texts stay as built.
TEST_F(StartupTest, NoArchiveClosesWithoutAMessage) {
  EXPECT_FALSE(StartOnPlainProgram());
  EXPECT_TRUE(Recorded().events.empty());
  // Not dressed: still the built texts.
  EXPECT_EQ(Form().CancelButton->Text(), "Abbruch");
  EXPECT_EQ(Form().DestinationEdit->Text(), WindowsPath(Folder().Path()) + "\\");
  EXPECT_TRUE(Form().PasswordHidden);
}

TEST_F(StartupTest, ArchiveDressesTheWindowAndStaysOpen) {
  dad::ArchiveSpec spec = QuietSpec();
  spec.appearance[96] = 1;
  // These four bytes land at offset 40 of the appearance block and come back as the form's colour.
  const uint8_t gradientTop[] = {0x12, 0x34, 0x56, 0x00};  // red first: 0x563412
  std::copy(std::begin(gradientTop), std::end(gradientTop), spec.appearance.begin() + 40);
  EXPECT_TRUE(StartOn(spec));

  TMainForm& f = Form();
  EXPECT_TRUE(Recorded().events.empty());
  EXPECT_EQ(f.Language, 1);
  EXPECT_EQ(f.CancelButton->Text(), "Exit");
  EXPECT_EQ(f.MainForm->Color(), 0x563412u);
  EXPECT_EQ(f.DestinationEdit->Text(), WindowsPath(Folder().Path()) + "\\");
  EXPECT_TRUE(f.DestinationEdit->Visible());
  EXPECT_EQ(f.DestinationLabel->Text(), "Destination");
  EXPECT_EQ(f.LinkUrl, "http://example.org/");
  // The link caption stays the same even with the language set to English.
  EXPECT_EQ(f.LinkLabel->Text(), "Zur Homepage");
  EXPECT_EQ(f.LogoBitmap.Width(), 2);
  EXPECT_EQ(f.LogoBitmap.Height(), 2);
  EXPECT_TRUE(f.ArchiveStream);
}

struct SetupCase {
  uint8_t language;
  const char* label;
};

// The setup magic sets SetupMode and hides and disables both the destination edit and Browse. The
// destination label then names the mode in bold, in the archive's language. Each case runs on a
// rebuilt window.
TEST_F(StartupTest, SetupMagicHidesTheDestinationAndNamesTheMode) {
  for (SetupCase c : {SetupCase{0, "Installationsmodus"}, SetupCase{1, "Setup mode"}}) {
    SCOPED_TRACE(c.label);
    Rebuild();
    TMainForm& f = Form();
    dad::ArchiveSpec spec = QuietSpec();
    spec.magic = dad::kMagicSetup;
    spec.appearance[96] = c.language;
    EXPECT_TRUE(StartOn(spec));
    EXPECT_TRUE(f.Trailer.SetupMode);
    for (platform::Control* hidden : {f.DestinationEdit, f.BrowseButton}) {
      EXPECT_FALSE(hidden->Visible());
      EXPECT_FALSE(hidden->Enabled());
    }
    EXPECT_EQ(f.DestinationLabel->Text(), c.label);
    EXPECT_TRUE(f.DestinationLabel->Bold());
  }
}

// Empty link texts in the archive fall back to the default address and caption, and a click opens
// that default.
TEST_F(StartupTest, AbsentTextsGiveTheDefaultLinkAndNoNotice) {
  dad::ArchiveSpec spec = QuietSpec();
  spec.linkUrl.clear();
  spec.linkCaption.clear();
  StartOn(spec);
  EXPECT_TRUE(Recorded().events.empty());
  EXPECT_EQ(Form().LinkUrl, "https://ombrix.example/");
  EXPECT_EQ(Form().LinkCaption, "<<< ombrix.example >>>");
  EXPECT_EQ(Form().LinkLabel->Text(), "<<< ombrix.example >>>");
  Form().LinkLabel->OnClick();
  ASSERT_EQ(Recorded().shellCalls.size(), 1u);
  EXPECT_EQ(Recorded().shellCalls[0].file, "https://ombrix.example/");
}

TEST_F(StartupTest, NoticeAnsweredNoClosesAndYesKeepsTheWindow) {
  // ScriptAnswer supplies the answer to the next message box, so No must end startup and Yes must
  // keep the window.
  for (int answer : {platform::kIdNo, platform::kIdYes}) {
    SCOPED_TRACE(answer);
    Rebuild();
    platform::headless::ScriptAnswer(answer);
    dad::ArchiveSpec spec = QuietSpec();
    spec.appearance[96] = 1;
    spec.notice = "Wirklich auspacken?";
    EXPECT_EQ(StartOn(spec), answer == platform::kIdYes);

    ASSERT_EQ(Recorded().messageBoxes.size(), 1u);
    const auto& box = Recorded().messageBoxes[0];
    // Owner 0: the notice is shown without the main window as its owner. The caption is English
    // because byte 96 is 1.
    EXPECT_EQ(box.owner, 0);
    EXPECT_EQ(box.text, "Wirklich auspacken?");
    EXPECT_EQ(box.caption, "Hint");
    EXPECT_EQ(box.type, platform::kMbYesNo | platform::kMbIconQuestion);
  }
}

TEST_F(StartupTest, InfoViewHoldsInfoThenThreeLineBreaksThenTheAboutText) {
  dad::ArchiveSpec spec = QuietSpec();
  StartOn(spec);
  const std::string about =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
      "\r\n"
      "\\par\r\n"
      "\\cf2\\ul https://ombrix.example/\\cf0\\ulnone\\par\r\n"
      "\\fs20\\par\r\n"
      "}";
  EXPECT_EQ(AboutText(), about);
  const std::string info(spec.info.begin(), spec.info.end());
  // The archive's info bytes come first, then three CRLF pairs, then the about text.
  EXPECT_EQ(Form().InfoView->RichContent(), info + "\r\n\r\n\r\n" + about);
}

TEST_F(StartupTest, DamagedLogoLeavesTheBitmapEmptyAndGoesOn) {
  dad::ArchiveSpec spec = QuietSpec();
  // The bytes start like a bitmap but are too short to load. Startup must still go on and dress
  // the window.
  spec.logo = {'B', 'M', 1, 2, 3};
  EXPECT_TRUE(StartOn(spec));
  EXPECT_TRUE(Form().LogoBitmap.Empty());
  EXPECT_EQ(Form().LinkLabel->Text(), "Zur Homepage");
}

// Without an archive the window is released unshown: no loop runs, and no
// close request is left for one.
TEST_F(StartupTest, ProgramEntryEndsWithStatusZeroAndReleasesTheForm) {
  // ProgramEntry builds and releases its own form, so the fixture's window is released first.
  ReleaseMainWindow();
  std::ofstream(ProgramFile(), std::ios::binary) << "MZ";
  platform::OverrideProgramFilePath(WindowsPath(ProgramFile()));
  EXPECT_EQ(ProgramEntry(), 0);
  EXPECT_TRUE(Recorded().events.empty());
  // FormRef is cleared once the unshown window is released.
  EXPECT_EQ(FormRef, nullptr);
}

// A whole run from the window: Cancel clicked while the first entry is being
// decrypted lets that entry finish, skips the rest and every completion
// action, and closes.
TEST_F(StartupTest, CancelDuringExtractionStopsAfterTheCurrentEntry) {
  dad::ArchiveSpec spec = QuietSpec();
  for (const char* name : {"C:\\Docs\\a.txt", "C:\\Docs\\b.txt", "C:\\Docs\\c.txt"}) {
    // Three entries of 1000 bytes each, under absolute paths.
    spec.entries.push_back({name, dad::Bytes(1000, 'x'), "", std::nullopt, false, {}});
  }
  StartOn(spec);
  TempFolder destination;
  TMainForm& f = Form();
  f.PasswordEdit->SetText("geheim");
  f.DestinationEdit->SetText(WindowsPath(destination.Path()));
  // The Cancel click is queued for the first message pump, which falls during the first entry's
  // decryption.
  platform::headless::QueueEventAtPump(1, [&f] { f.CancelButton->OnClick(); });
  f.OkButton->OnClick();

  namespace fs = std::filesystem;
  // The drive is dropped from the stored path, so a.txt lands under Docs in the chosen folder.
  EXPECT_TRUE(fs::exists(destination.File("Docs/a.txt")));
  EXPECT_FALSE(fs::exists(destination.File("Docs/b.txt")));
  EXPECT_TRUE(Recorded().messageBoxes.empty());
  EXPECT_TRUE(Recorded().shellCalls.empty());
  // A cancelled run shows no box and runs no shell call, but records one beep and one close
  // request.
  EXPECT_EQ(Recorded().beeps, std::vector<uint32_t>{0});
  EXPECT_EQ(Recorded().closeRequests, 1);
  EXPECT_TRUE(f.ProgressBar->Visible());
  EXPECT_EQ(f.CancelButton->Text(), "Beenden");  // the run is over
}

}  // namespace
