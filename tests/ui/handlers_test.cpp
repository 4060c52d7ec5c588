/*
 * Drives the main window's event handlers headlessly. Each test takes the form built by the
 * WindowTest fixture through Form(), sets fields or control texts, fires one control event, then
 * checks the form and what Recorded() logged: message boxes, beeps, shell calls and close
 * requests. The table-driven tests loop over their cases under SCOPED_TRACE, and some rebuild the
 * window first so that each case's counts start from zero. Logo placement is checked twice: once
 * through PlaceLogo as a pure function of box and logo size, and once through LogoBox painting
 * onto a canvas that records each draw call.
 */
#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "ui/Handlers.h"
#include "WindowFixture.h"

namespace {

using platform::Control;
using platform::Rect;

using HandlersTest = WindowTest;

// An empty password must not start a run. The handler shows one OK box owned by the main window,
// returns the focus to the password edit and leaves the progress bar hidden. No beep is recorded.
TEST_F(HandlersTest, OkWithEmptyPasswordAsksForOneAndStartsNothing) {
  TMainForm& f = Form();
  f.Language = 1;
  f.MainForm->SetText("37 %");  // the caption is whatever the window shows now
  f.OkButton->SetFocus();
  f.OkButton->OnClick();

  ASSERT_EQ(Recorded().messageBoxes.size(), 1u);
  const auto& box = Recorded().messageBoxes[0];
  EXPECT_EQ(box.owner, 1);  // the main window
  EXPECT_EQ(box.text, "You must enter a password!");
  EXPECT_EQ(box.caption, "37 %");
  EXPECT_EQ(box.type, platform::kMbOk | platform::kMbSetForeground);
  EXPECT_TRUE(Recorded().beeps.empty());
  EXPECT_TRUE(f.PasswordEdit->Focused());
  EXPECT_FALSE(f.ProgressBar->Visible());
}

// Without an archive the run stops at the magic test with its own message,
// which shows that a password of blanks started it.
TEST_F(HandlersTest, OkWithBlanksShowsTheBarAndStartsARun) {
  TMainForm& f = Form();
  // Only blanks, not an empty text: the run starts, which the visible bar and the archive error
  // box below show.
  f.PasswordEdit->SetText("   ");
  f.OkButton->OnClick();
  EXPECT_TRUE(f.ProgressBar->Visible());
  ASSERT_EQ(Recorded().messageBoxes.size(), 1u);
  // The language is left at 0 here, so the error text is the German one.
  EXPECT_EQ(Recorded().messageBoxes[0].text, "Keine g\xC3\xBCltige Roreriderizaz-Datei");
  EXPECT_EQ(Recorded().beeps, std::vector<uint32_t>{48});
}

// One row per Cancel click. The language goes to the form, the caption to the Cancel button and
// running to RunInProgress. aborts is the expected AbortRequested, and a click that does not abort
// must give exactly one close request.
struct CancelCase {
  const char* what;
  uint8_t language;
  const char* caption;
  bool running;
  bool aborts;
};

// A click aborts only when a run is in progress and the caption is the abort caption of the
// current language. "German caption in English" shows that a German "Abbruch" does not count while
// Language is 1.
const CancelCase kCancelCases[] = {
    {"German exit", 0, "Beenden", false, false},
    {"German abort", 0, "Abbruch", true, true},
    {"abort caption outside a run", 0, "Abbruch", false, false},
    {"English exit", 1, "Exit", false, false},
    {"English abort", 1, "Cancel", true, true},
    {"German caption in English", 1, "Abbruch", true, false},
    // Every caption is empty in an unknown language; the run decides.
    {"unknown language, idle", 2, "", false, false},
    {"unknown language, running", 2, "", true, true},
};

TEST_F(HandlersTest, CancelAbortsARunWhenCaptionedForAbortElseCloses) {
  for (const CancelCase& c : kCancelCases) {
    SCOPED_TRACE(c.what);
    // Each case checks a close count of 0 or 1 of its own, so it runs on a rebuilt window rather
    // than on the one the previous case left.
    Rebuild();
    TMainForm& f = Form();
    f.Language = c.language;
    f.CancelButton->SetText(c.caption);
    f.RunInProgress = c.running;
    f.CancelButton->OnClick();
    EXPECT_EQ(f.AbortRequested, c.aborts);
    EXPECT_EQ(Recorded().closeRequests, c.aborts ? 0 : 1);
  }
}

// The click is queued before the loop starts, so it fires inside RunMessageLoop. The loop must
// then return 0, mark the program as ending and release ArchiveStream.
TEST_F(HandlersTest, CancelOutsideARunEndsTheLoopAndClosesTheProgramFile) {
  TMainForm& f = Form();
  // The stream only has to be set; the test checks that the click releases it, not that the open
  // succeeded.
  f.ArchiveStream = std::make_unique<TFileStream>("no such file", TFileStream::Mode::OpenRead);
  f.CancelButton->SetText("Beenden");
  platform::headless::QueueEvent([&f] { f.CancelButton->OnClick(); });
  EXPECT_EQ(platform::RunMessageLoop(*f.MainForm), 0);
  EXPECT_TRUE(platform::ProgramEnding());
  EXPECT_FALSE(f.ArchiveStream);
}

// The member pointers pick the edit that receives the key and the control that must hold the focus
// afterwards.
struct EnterCase {
  const char* what;
  bool destinationEnabled;
  Control* TMainForm::*edit;
  int key;
  Control* TMainForm::*focused;
};

// Key 13 is Enter and key 9 is Tab, as the case names say. Enter in the password edit goes to the
// destination edit, or to OK when the destination is disabled as in setup mode. Enter in the
// destination edit goes to Browse, and any other key leaves the focus where it is.
const EnterCase kEnterCases[] = {
    {"password, Enter", true, &TMainForm::PasswordEdit, 13, &TMainForm::DestinationEdit},
    {"password, Enter, setup mode", false, &TMainForm::PasswordEdit, 13, &TMainForm::OkButton},
    {"destination, Enter", true, &TMainForm::DestinationEdit, 13, &TMainForm::BrowseButton},
    {"password, other key", true, &TMainForm::PasswordEdit, 'A', &TMainForm::PasswordEdit},
    {"destination, Tab", true, &TMainForm::DestinationEdit, 9, &TMainForm::DestinationEdit},
};

TEST_F(HandlersTest, EnterMovesTheFocusOnWithoutStartingARun) {
  for (const EnterCase& c : kEnterCases) {
    SCOPED_TRACE(c.what);
    // The window is not rebuilt between cases; each case sets the enabled state and the focus it
    // depends on.
    TMainForm& f = Form();
    // A non-empty password means that an Enter which pressed OK would start a run, and the checks
    // on message boxes and the bar below would then fail.
    f.PasswordEdit->SetText("geheim");
    f.DestinationEdit->SetEnabled(c.destinationEnabled);
    Control& edit = *(f.*c.edit);
    edit.SetFocus();
    edit.OnKeyUp(c.key);
    EXPECT_TRUE((f.*c.focused)->Focused());
    EXPECT_TRUE(Recorded().messageBoxes.empty());
    EXPECT_FALSE(f.ProgressBar->Visible());
  }
}

// Each click flips PasswordHidden and sets the password character to match: '\0' shows the text,
// '*' masks it. The text and the focus must both survive the toggle.
TEST_F(HandlersTest, MaskButtonShowsThenMasksAgain) {
  TMainForm& f = Form();
  f.PasswordHidden = true;  // as the startup leaves it
  f.PasswordEdit->SetText("geheim");
  f.PasswordEdit->SetFocus();

  f.MaskButton->OnClick();
  EXPECT_EQ(f.PasswordEdit->PasswordChar(), '\0');
  EXPECT_FALSE(f.PasswordHidden);
  f.MaskButton->OnClick();
  EXPECT_EQ(f.PasswordEdit->PasswordChar(), '*');
  EXPECT_TRUE(f.PasswordHidden);

  EXPECT_EQ(f.PasswordEdit->Text(), "geheim");
  EXPECT_TRUE(f.PasswordEdit->Focused());
}

// The label opens LinkUrl and a link in InfoView opens its own address. Both go through the same
// shell call, so every recorded call shares the verb, the empty parameters and folder, and the
// show command.
TEST_F(HandlersTest, LinksOpenThroughTheShellShown) {
  TMainForm& f = Form();
  f.LinkUrl = "http://example.org/";
  f.LinkLabel->OnClick();
  f.InfoView->OnLinkClick("https://example.net/info");
  const auto& calls = Recorded().shellCalls;
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.parameters, "");
    EXPECT_EQ(call.folder, "");
    EXPECT_EQ(call.showCommand, 5);
  }
  EXPECT_EQ(calls[0].file, "http://example.org/");
  EXPECT_EQ(calls[1].file, "https://example.net/info");
}

TEST_F(HandlersTest, BrowseTakesAChosenFolderAndIgnoresACancel) {
  TMainForm& f = Form();
  f.DestinationEdit->SetText("C:\\Alt\\");
  // Without SetFolderChoice the headless dialog returns no folder. The edit keeps its text and
  // Destination stays empty.
  f.BrowseButton->OnClick();  // no folder chosen
  EXPECT_EQ(f.DestinationEdit->Text(), "C:\\Alt\\");
  EXPECT_EQ(f.Destination, "");

  platform::headless::SetFolderChoice("C:\\Neu");
  f.BrowseButton->OnClick();
  // A chosen folder is taken as it stands, without a trailing backslash, into both Destination and
  // the edit.
  EXPECT_EQ(f.Destination, "C:\\Neu");
  EXPECT_EQ(f.DestinationEdit->Text(), "C:\\Neu");
}

struct PlacementCase {
  int logoWidth, logoHeight;
  bool stretch;
  Rect target;
};

// Box 385 x 185. Larger in either direction: flush right and top, whatever
// sticks out; otherwise larger logos are stretched; equal ones sit at (0, 0).
const PlacementCase kPlacements[] = {
    {200, 100, false, {185, 0, 200, 100}}, {300, 250, false, {85, 0, 300, 250}},  // lowest 65 rows outside
    {400, 100, false, {-15, 0, 400, 100}},                                        // 15 leftmost columns outside
    {400, 200, true, {0, 0, 385, 185}},    {385, 200, true, {0, 0, 385, 185}},   {385, 185, false, {0, 0, 385, 185}},
};

// Worked cases for the 385 x 185 box: 200 x 100 gives left 385 - 200 = 185; 300 x 250 gives left
// 85 with 250 - 185 = 65 rows below the box; 400 x 100 gives left -15. 400 x 200 and 385 x 200 are
// at least as large as the box both ways, so they are stretched to fill it.
TEST(LogoPlacement, FitsTheBoxByTheRules) {
  for (const PlacementCase& c : kPlacements) {
    SCOPED_TRACE(std::to_string(c.logoWidth) + " x " + std::to_string(c.logoHeight));
    LogoPlacement p = PlaceLogo(385, 185, c.logoWidth, c.logoHeight);
    EXPECT_EQ(p.stretch, c.stretch);
    EXPECT_EQ(p.target.left, c.target.left);
    EXPECT_EQ(p.target.top, c.target.top);
    EXPECT_EQ(p.target.width, c.target.width);
    EXPECT_EQ(p.target.height, c.target.height);
  }
}

// Records each canvas call as text, in order, so a test can compare a whole painting sequence
// against one expected vector.
class RecordingCanvas : public platform::Canvas {
 public:
  void Draw(const platform::Bitmap&, int x, int y) override { calls.push_back("draw " + Point(x, y)); }
  void StretchDraw(const platform::Bitmap&, const Rect& r) override {
    calls.push_back("stretch " + Point(r.left, r.top) + " " + Point(r.width, r.height));
  }
  std::vector<std::string> calls;

 private:
  static std::string Point(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
};

// A 1 x 1 24-bit bitmap without file header.
platform::Bitmap OnePixelBitmap() {
  uint8_t dib[44] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
  platform::Bitmap bitmap;
  // EXPECT rather than ASSERT, so a failed load is reported but a bitmap is still returned to the
  // caller.
  EXPECT_TRUE(bitmap.LoadFromBytes(dib, sizeof dib));
  return bitmap;
}

TEST_F(HandlersTest, LogoIsPaintedByItsPlacementAndNothingWithoutOne) {
  TMainForm& f = Form();
  RecordingCanvas canvas;
  // No logo bitmap yet, so painting must not draw anything.
  f.LogoBox->OnPaint(canvas);
  EXPECT_TRUE(canvas.calls.empty());

  f.LogoBitmap = OnePixelBitmap();
  // Default 385 x 185 box and a 1 x 1 logo: drawn flush right at 385 - 1 = 384, top 0.
  f.LogoBox->OnPaint(canvas);
  f.LogoBox->SetBounds(0, 0, 1, 1);
  // The box now equals the logo, so the logo is drawn unstretched at (0, 0).
  f.LogoBox->OnPaint(canvas);
  f.LogoBox->SetBounds(0, 0, 0, 1);  // narrower than the logo: stretched
  f.LogoBox->OnPaint(canvas);
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"draw 384,0", "draw 0,0", "stretch 0,0 0,1"}));
}

}  // namespace
