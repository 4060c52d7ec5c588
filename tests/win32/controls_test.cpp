// Each control kind over its real window: ids, classes, layout, colours, the
// messages the program and the test driver rely on.
#include <richedit.h>
#include <commctrl.h>

#include "Win32Fixture.h"
#include "platform/Clock.h"

namespace {

using platform::Align;
using platform::SystemColor;

// The name is read into 64 bytes; every class name expected here is shorter.
std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // The RECT is treated as two POINTs and mapped from screen to the parent's client coordinates,
  // so it compares directly with SetBounds values.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(Win32Test, EveryKindGetsItsIdAndWindowClass) {
  Control* panel = AddAt(Form(), ControlKind::GradientPanel, 10, 0, 0, 300, 200);
  struct Case {
    ControlKind kind;
    int id;
    const char* className;
  } cases[] = {
      {ControlKind::Label, 11, "OmbrixLabel"},
      {ControlKind::ShadowLabel, 12, "OmbrixShadowLabel"},
      {ControlKind::Edit, 13, "Edit"},
      {ControlKind::FlatButton, 14, "Button"},
      {ControlKind::PaintBox, 15, "OmbrixPaintBox"},
      {ControlKind::ProgressBar, 16, "msctls_progress32"},
      {ControlKind::RichView, 17, "RichEdit20A"},
  };
  // All children share one place on the panel; only their ids and window classes are checked.
  for (const Case& c : cases) AddAt(*panel, c.kind, c.id, 0, 0, 50, 20);
  platform::CreateWindows(Form());

  EXPECT_EQ(ClassOf(FormWindow()), "OmbrixForm");
  // CreateWindows builds the windows without showing the form.
  EXPECT_FALSE(IsWindowVisible(FormWindow()));  // shown by the message loop only
  HWND panelWindow = Child(FormWindow(), 10);
  ASSERT_NE(panelWindow, nullptr);
  EXPECT_EQ(ClassOf(panelWindow), "OmbrixPanel");
  for (const Case& c : cases) {
    HWND window = Child(panelWindow, c.id);
    ASSERT_NE(window, nullptr) << c.className;
    // The class name is compared without regard to case.
    EXPECT_EQ(lstrcmpiA(ClassOf(window).c_str(), c.className), 0) << ClassOf(window);
  }
}

TEST_F(Win32Test, AlignedChildrenFollowTheClientAreaAndOthersStay) {
  // Width 0 is given: Align::Top sets the width to the client width and keeps the height 40.
  Control* top = AddAt(Form(), ControlKind::ShadowLabel, 10, 0, 0, 0, 40);
  top->SetAlign(Align::Top);
  Control* rest = AddAt(Form(), ControlKind::GradientPanel, 11, 0, 0, 0, 0);
  // Align::Client fills what Top leaves: top 40, height client.bottom - 40.
  rest->SetAlign(Align::Client);
  Control* fixed = AddAt(*rest, ControlKind::Edit, 12, 16, 40, 209, 22);
  platform::CreateWindows(Form());

  // Two widths check that the layout is redone when the form is resized, with the unaligned edit
  // keeping left 16 and width 209.
  for (int width : {400, 520}) {
    Form().SetBounds(20, 20, width, 300);
    RECT client;
    GetClientRect(FormWindow(), &client);
    EXPECT_EQ(top->Bounds().width, client.right);
    EXPECT_EQ(top->Bounds().height, 40);
    EXPECT_EQ(rest->Bounds().top, 40);
    EXPECT_EQ(rest->Bounds().width, client.right);
    EXPECT_EQ(rest->Bounds().height, client.bottom - 40);
    RECT panelRect = ChildRect(Child(FormWindow(), 11));
    EXPECT_EQ(panelRect.bottom, client.bottom);
    RECT editRect = ChildRect(Child(Child(FormWindow(), 11), 12));
    EXPECT_EQ(editRect.left, 16);
    EXPECT_EQ(editRect.right - editRect.left, 209);
    EXPECT_EQ(fixed->Bounds().left, 16);
  }
}

TEST_F(Win32Test, FittedLabelFollowsItsTextAndFont) {
  // Width 0 is given; with SetAutoSize the label takes its width and height from the text and
  // font.
  Control* label = AddAt(Form(), ControlKind::Label, 10, 16, 96, 0, 22);
  label->SetText("Ziel");
  label->SetAutoSize(true);
  platform::CreateWindows(Form());
  int shortWidth = label->Bounds().width;
  EXPECT_GT(shortWidth, 0);
  EXPECT_GT(label->Bounds().height, 0);

  label->SetText("Zielverzeichnis");
  int longWidth = label->Bounds().width;
  EXPECT_GT(longWidth, shortWidth);
  // Bold text is wider, so the fitted width grows again without a new SetText.
  label->SetBold(true);
  EXPECT_GT(label->Bounds().width, longWidth);

  RECT r = ChildRect(Child(FormWindow(), 10));
  EXPECT_EQ(r.left, 16);
  EXPECT_EQ(r.top, 96);
  // The window's own width follows the refitted Bounds().
  EXPECT_EQ(r.right - r.left, label->Bounds().width);
}

TEST_F(Win32Test, GradientRunsRowByRowAndShowsBehindTransparentLabels) {
  // Red rises from 0 in row 0 to 255 in row 99: row y has 255 * y / 99.
  Control* panel = AddAt(Form(), ControlKind::GradientPanel, 10, 0, 0, 200, 100);
  // Colours are COLORREF values, 0x00BBGGRR, so 0x0000FF is full red and red alone changes row by
  // row.
  panel->SetGradient(0x000000, 0x0000FF);
  // Without a border, rows 0 and 99 and column 190 hold gradient pixels.
  panel->SetBorder(false);
  Control* clear = AddAt(*panel, ControlKind::Label, 11, 10, 50, 60, 20);
  clear->SetTransparent(true);
  Control* solid = AddAt(*panel, ControlKind::Label, 12, 100, 50, 60, 20);
  solid->SetColor(0x00FF00);
  platform::CreateWindows(Form());

  Printed gradient(Child(FormWindow(), 10));
  EXPECT_EQ(gradient.At(5, 0), 0x000000u);
  // Row 33: 255 * 33 / 99 = 85, blue and green 0.
  EXPECT_EQ(gradient.At(5, 33), 85u);
  EXPECT_EQ(gradient.At(5, 99), 0x0000FFu);
  EXPECT_EQ(gradient.At(190, 99), 0x0000FFu);

  // Empty labels: nothing but background.
  Printed behind(Child(Child(FormWindow(), 10), 11));
  // The clear label sits at top 50, so its pixel (0, 0) shows panel row 50: 255 * 50 / 99 =
  // 128.78, cut to 128.
  EXPECT_EQ(behind.At(0, 0), 128u);    // panel row 50
  // Pixel (59, 19) lies on panel row 50 + 19 = 69: 255 * 69 / 99 = 177.7, cut to 177.
  EXPECT_EQ(behind.At(59, 19), 177u);  // panel row 69
  Printed own(Child(Child(FormWindow(), 10), 12));
  // A label that is not transparent paints its own colour instead of the gradient.
  EXPECT_EQ(own.At(0, 0), 0x00FF00u);
}

TEST_F(Win32Test, SystemColoursAreResolvedWhenUsed) {
  Control* panel = AddAt(Form(), ControlKind::GradientPanel, 10, 0, 0, 50, 50);
  panel->SetGradient(SystemColor(COLOR_HIGHLIGHT), SystemColor(COLOR_HIGHLIGHT));
  Control* bar = AddAt(*panel, ControlKind::ProgressBar, 11, 0, 0, 40, 10);
  bar->SetBarColor(SystemColor(COLOR_WINDOWTEXT));
  platform::CreateWindows(Form());

  EXPECT_EQ(Printed(Child(FormWindow(), 10)).At(10, 10), GetSysColor(COLOR_HIGHLIGHT));
  HWND barWindow = Child(Child(FormWindow(), 10), 11);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(barWindow, PBM_GETBARCOLOR, 0, 0)), GetSysColor(COLOR_WINDOWTEXT));
  // An index with no system colour resolves to 0, black.
  EXPECT_EQ(platform::ResolveColor(SystemColor(200)), 0u);  // no such index: black
  EXPECT_EQ(platform::ResolveColor(0x8000FF0F), GetSysColor(COLOR_BTNFACE));
}

TEST_F(Win32Test, EditBoxMasksColoursAndReportsReleasedKeys) {
  Control* edit = AddAt(Form(), ControlKind::Edit, 10, 16, 40, 209, 22);
  edit->SetPasswordChar('*');
  edit->SetColor(0x00FFFF);
  edit->SetFontColor(0x123456);
  std::vector<int> keys;
  edit->OnKeyUp = [&keys](int key) { keys.push_back(key); };
  platform::CreateWindows(Form());
  HWND window = Child(FormWindow(), 10);

  EXPECT_EQ(SendMessageA(window, EM_GETPASSWORDCHAR, 0, 0), '*');
  edit->SetPasswordChar(0);
  // The password char can be switched off and on after the window exists.
  EXPECT_EQ(SendMessageA(window, EM_GETPASSWORDCHAR, 0, 0), 0);
  edit->SetPasswordChar('*');
  EXPECT_EQ(SendMessageA(window, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
  edit->SetBorder(false);
  // SetBorder(false) removes WS_EX_CLIENTEDGE from the existing window.
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);

  SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed by the user"));
  // Text() reads what the window holds, so text set by a message counts like typed text.
  EXPECT_EQ(edit->Text(), "typed by the user");
  edit->SetText("set by the program");
  EXPECT_EQ(edit->Text(), "set by the program");

  HDC dc = GetDC(window);
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessageA(FormWindow(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  EXPECT_NE(brush, nullptr);
  EXPECT_EQ(GetBkColor(dc), 0x00FFFFu);
  EXPECT_EQ(GetTextColor(dc), 0x123456u);
  ReleaseDC(window, dc);

  PostMessageA(window, WM_KEYUP, VK_RETURN, 0xC0000001);
  PostMessageA(window, WM_KEYUP, 'A', 0xC0000001);
  // Posted messages wait in the queue; the pump delivers them before keys is checked.
  platform::PumpPendingMessages();
  EXPECT_EQ(keys, (std::vector<int>{VK_RETURN, 'A'}));
}

TEST_F(Win32Test, FlatButtonClicksOnReleaseOnEnterAndOnEachOfTwoQuickClicks) {
  Control* button = AddAt(Form(), ControlKind::FlatButton, 10, 10, 10, 80, 30);
  button->SetText("OK");
  button->SetFlat(true, 1, 1);
  int clicks = 0;
  HWND captureInClick = nullptr;
  button->OnClick = [&clicks, &captureInClick] {
    ++clicks;
    captureInClick = GetCapture();
  };
  CreateAndShow();
  HWND window = Child(FormWindow(), 10);
  // The button is owner-drawn, so its look comes from the program.
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

  SendMessageA(window, BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  // Enter pressed on the focused button counts as a click.
  SendMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(clicks, 2);

  LPARAM inside = MAKELPARAM(5, 5);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  EXPECT_EQ(clicks, 2);  // not on the press
  SendMessageA(window, WM_LBUTTONUP, 0, inside);
  // A run inside the click must leave the mouse to the other buttons (Cancel).
  EXPECT_EQ(captureInClick, nullptr);
  // The double-click message stands for the second press, so two quick clicks count twice: 2 + 2 =
  // 4.
  SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, inside);
  SendMessageA(window, WM_LBUTTONUP, 0, inside);
  EXPECT_EQ(clicks, 4);

  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  // Released at x 200, past the width 80: no click.
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));  // released outside
  EXPECT_EQ(clicks, 4);
}

TEST_F(Win32Test, ProgressBarIsSmoothZeroToHundredAndStartsHidden) {
  Control* bar = AddAt(Form(), ControlKind::ProgressBar, 10, 16, 176, 241, 17);
  // Hidden before the window exists, the bar is created hidden.
  bar->SetVisible(false);
  bar->SetBarColor(0xFFFBF0);
  CreateAndShow();
  HWND window = Child(FormWindow(), 10);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE) & PBS_SMOOTH, PBS_SMOOTH);
  // PBM_GETRANGE with FALSE returns the upper limit.
  EXPECT_EQ(SendMessageA(window, PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(window, PBM_GETBARCOLOR, 0, 0)), 0xFFFBF0u);

  bar->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(window));
  for (auto [position, shown] : {std::pair{42, 42}, {100, 100}, {150, 100}, {0, 0}}) {
    bar->SetPosition(position);
    // Changes can be held back; this shows the held position before it is read.
    platform::win32::Native::ShowHeldChanges(true);
    // 150 lies past the range and shows as 100.
    EXPECT_EQ(SendMessageA(window, PBM_GETPOS, 0, 0), shown) << position;
  }
}

// A run changes the status, the bar and the caption far faster than anyone can
// read: a change within 30 ms of the last one shown waits, and the last state
// comes out at the next pump late enough, or when the program waits for the
// user, however many changes came in between.
TEST_F(Win32Test, ChangesFasterThanTheEyeWaitAndTheLastIsAlwaysShown) {
  Control* label = AddAt(Form(), ControlKind::Label, 10, 0, 0, 200, 20);
  Control* bar = AddAt(Form(), ControlKind::ProgressBar, 11, 0, 30, 200, 17);
  CreateAndShow();
  HWND labelWindow = Child(FormWindow(), 10), barWindow = Child(FormWindow(), 11);
  auto shownText = [&] {
    char text[64] = {};
    GetWindowTextA(labelWindow, text, sizeof text);
    return std::string(text);
  };
  auto shownPosition = [&] { return SendMessageA(barWindow, PBM_GETPOS, 0, 0); };
  // The test's own clock: Wine's tick count lags behind Sleep on a busy machine.
  static uint32_t now = 1000;
  platform::OverrideClock([] { return now; });

  label->SetText("eins");
  bar->SetPosition(10);
  // Nothing was shown for a while, so the first change shows at once.
  EXPECT_EQ(shownText(), "eins");  // nothing shown for a while: at once
  EXPECT_EQ(shownPosition(), 10);
  for (int i = 2; i <= 50; ++i) {
    label->SetText("Nummer " + std::to_string(i));
    bar->SetPosition(i);
  }
  // 49 changes within 30 ms of the shown one are held.
  EXPECT_EQ(shownText(), "eins");
  EXPECT_EQ(shownPosition(), 10);
  // 29 ms after the shown change, the pump still holds.
  now += 29;
  platform::PumpPendingMessages();
  EXPECT_EQ(shownText(), "eins");
  now += 1;
  platform::PumpPendingMessages();
  // At 30 ms the pump shows only the last held state, skipping the 48 in between.
  EXPECT_EQ(shownText(), "Nummer 50");
  EXPECT_EQ(shownPosition(), 50);

  label->SetText("zuletzt");
  // This change is again within 30 ms, so it waits.
  EXPECT_EQ(shownText(), "Nummer 50");
  platform::win32::Native::ShowHeldChanges(true);  // as before a message box or the idle loop
  EXPECT_EQ(shownText(), "zuletzt");
  // The control's own text is always the latest, whatever the window shows.
  EXPECT_EQ(label->Text(), "zuletzt");
  platform::OverrideClock(nullptr);
}

class RichViewTest : public Win32Test {
 protected:
  void Build() {
    view_ = AddAt(Form(), ControlKind::RichView, 10, 0, 0, 380, 200);
    view_->SetBorder(false);
    view_->OnLinkClick = [this](const std::string& link) { links_.push_back(link); };
    CreateAndShow();
    window_ = Child(FormWindow(), 10);
  }

  std::string Content() {
    char text[4096] = {};
    GetWindowTextA(window_, text, sizeof text);
    return text;
  }

  // Presses `message` (a mouse button) on the first character of `what`.
  void PressOn(const char* what, UINT message) {
    // The range 0 to -1 searches the whole text.
    FINDTEXTA find = {{0, -1}, what};
    LRESULT at = SendMessageA(window_, EM_FINDTEXT, FR_DOWN, reinterpret_cast<LPARAM>(&find));
    ASSERT_GE(at, 0) << what;
    POINTL point = {};
    // The position of the character after the found one is taken; the offset of 1 and 2 puts the
    // press inside the found text.
    SendMessageA(window_, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), at + 1);
    SendMessageA(window_, message, 0, MAKELPARAM(point.x + 1, point.y + 2));
    // message + 1 is the matching button-up message, for both the left and the right button.
    SendMessageA(window_, message + 1, 0, MAKELPARAM(point.x + 1, point.y + 2));
  }

  Control* view_ = nullptr;
  HWND window_ = nullptr;
  std::vector<std::string> links_;
};

TEST_F(RichViewTest, IsAReadOnlyViewWithoutHorizontalScrolling) {
  Build();
  // WS_VSCROLL comes and goes with the content; the view manages it.
  LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
  EXPECT_EQ(style & (ES_READONLY | ES_MULTILINE | ES_NOHIDESEL | ES_WANTRETURN),
            ES_READONLY | ES_MULTILINE | ES_NOHIDESEL | ES_WANTRETURN);
  EXPECT_EQ(style & (WS_HSCROLL | WS_TABSTOP), 0);
  EXPECT_EQ(GetWindowLongPtrA(window_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

TEST_F(RichViewTest, AppendsAtTheEndAndInsertsRichTextAtTheSelection) {
  Build();
  // true replaces all content; false inserts at the selection, here the end after AppendPlainText.
  view_->LoadRichText("{\\rtf1\\ansi First\\par}", true);
  view_->LoadRichText("{\\rtf1\\ansi Info text}", true);  // replaces all
  view_->AppendPlainText("\r\n\r\n");
  view_->LoadRichText("{\\rtf1\\ansi About text}", false);
  // SetCaret(0) puts an empty selection at the start, as the check below reads.
  view_->SetCaret(0);
  std::string content = Content();
  EXPECT_EQ(content.find("First"), std::string::npos);
  size_t info = content.find("Info text"), about = content.find("About text");
  ASSERT_NE(info, std::string::npos);
  ASSERT_NE(about, std::string::npos);
  EXPECT_LT(info, about);
  CHARRANGE caret = {};
  SendMessageA(window_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  EXPECT_EQ(caret.cpMin, 0);
  EXPECT_EQ(caret.cpMax, 0);
}

TEST_F(RichViewTest, LeftAndRightPressesOnADetectedLinkHandItsTextOver) {
  Build();
  view_->LoadRichText("{\\rtf1\\ansi Visit http://www.example.org/page for more.\\par}", true);
  PressOn("Visit", WM_LBUTTONDOWN);
  // A press on text outside the link hands nothing over.
  EXPECT_TRUE(links_.empty());
  PressOn("example", WM_LBUTTONDOWN);
  PressOn("example", WM_RBUTTONDOWN);
  // Each press, left then right, hands over the full link text once.
  EXPECT_EQ(links_, (std::vector<std::string>{"http://www.example.org/page", "http://www.example.org/page"}));
}

TEST_F(RichViewTest, ALinkLongerThanTheHandOverLimitIsNotOpenedCut) {
  Build();
  // 23 + 1100 = 1123 characters, past the limit, so the press hands nothing over rather than a cut
  // link.
  std::string longLink = "http://www.example.org/" + std::string(1100, 'a');
  view_->LoadRichText("{\\rtf1\\ansi " + longLink + " \\par}", true);
  PressOn("example", WM_LBUTTONDOWN);
  EXPECT_TRUE(links_.empty());
}

}  // namespace
