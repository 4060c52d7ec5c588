// The form, keyboard navigation, the message loop, its pumps and the close
// protocol over real windows.
#include "Win32Fixture.h"

namespace {

// Checks the style bits after creation, then sends SC_MAXIMIZE. SendMessageA returns only after
// the command is handled, so IsZoomed already sees the outcome.
TEST_F(Win32Test, FormHasNoMaximizeBoxAndRefusesToMaximize) {
  Form().SetMaximizeBox(false);
  platform::CreateWindows(Form());
  LONG_PTR style = GetWindowLongPtrA(FormWindow(), GWL_STYLE);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_THICKFRAME | WS_SYSMENU | WS_CAPTION),
            WS_MINIMIZEBOX | WS_THICKFRAME | WS_SYSMENU | WS_CAPTION);
  SendMessageA(FormWindow(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(IsZoomed(FormWindow()));
  char caption[64] = {};
  GetWindowTextA(FormWindow(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Backend test");
}

TEST_F(Win32Test, CentringUsesTheOuterSizeAndRoundsDown) {
  Form().SetBounds(0, 0, 401, 301);
  platform::CreateWindows(Form());
  platform::CenterOnScreen(Form());
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT outer;
  GetWindowRect(FormWindow(), &outer);
  // For 1024 x 768: 311.5 and 233.5 become 311 and 233.
  EXPECT_EQ(outer.left, (screenWidth - 401) >> 1);
  EXPECT_EQ(outer.top, (screenHeight - 301) >> 1);
  // The window rectangle, frame included, is exactly 401 x 301, so the bounds are the outer size
  // and centring works from that size.
  EXPECT_EQ(outer.right - outer.left, 401);
  EXPECT_EQ(outer.bottom - outer.top, 301);
}

// The panel is not a tab stop itself. It holds two edits, a hidden button, a disabled button, a
// plain button and a RichView that is not a tab stop, so the expected Tab order is first_,
// second_, last_.
class TabTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    Control* panel = AddAt(Form(), ControlKind::GradientPanel, 10, 0, 0, 390, 260);
    panel->SetTabStop(false);
    first_ = AddAt(*panel, ControlKind::Edit, 11, 10, 10, 100, 22);
    second_ = AddAt(*panel, ControlKind::Edit, 12, 10, 40, 100, 22);
    hidden_ = AddAt(*panel, ControlKind::FlatButton, 13, 10, 70, 50, 22);
    hidden_->SetVisible(false);
    disabled_ = AddAt(*panel, ControlKind::FlatButton, 14, 10, 100, 50, 22);
    disabled_->SetEnabled(false);
    last_ = AddAt(*panel, ControlKind::FlatButton, 15, 10, 130, 50, 22);
    view_ = AddAt(*panel, ControlKind::RichView, 16, 120, 10, 200, 100);
    view_->SetTabStop(false);
    CreateAndShow();
  }

  // The key goes to the control's own window and through the pump, so it passes the loop's
  // keyboard navigation instead of reaching a window procedure directly. An lParam of 1 is a
  // repeat count of one.
  void PressTab(Control* from) {
    PostMessageA(platform::win32::WindowOf(from), WM_KEYDOWN, VK_TAB, 1);
    platform::PumpPendingMessages();
  }

  Control *first_, *second_, *hidden_, *disabled_, *last_, *view_;
};

// Forward from last_ wraps to first_, and backward from first_ wraps to last_. Hidden_ and
// disabled_ are skipped.
TEST_F(TabTest, TabStopsComeInCreationOrderSkippingHiddenAndDisabled) {
  using platform::win32::NextTabStop;
  EXPECT_EQ(NextTabStop(Form(), nullptr, false), first_);
  EXPECT_EQ(NextTabStop(Form(), first_, false), second_);
  EXPECT_EQ(NextTabStop(Form(), second_, false), last_);
  EXPECT_EQ(NextTabStop(Form(), last_, false), first_);
  EXPECT_EQ(NextTabStop(Form(), first_, true), last_);
  EXPECT_EQ(NextTabStop(Form(), last_, true), second_);
  // From a control that is no tab stop, the next one after it.
  EXPECT_EQ(NextTabStop(Form(), view_, false), first_);
  // The very next query includes the re-enabled button, so the order follows the controls' current
  // state.
  disabled_->SetEnabled(true);
  EXPECT_EQ(NextTabStop(Form(), second_, false), disabled_);
}

// Reaching an edit by Tab selects all of its text. "C:\Folder\" is 10 characters, so EM_GETSEL
// gives 0 to 10.
TEST_F(TabTest, TheTabKeyMovesTheFocusAndSelectsTheTextReached) {
  second_->SetText("C:\\Folder\\");
  first_->SetFocus();
  ASSERT_TRUE(first_->Focused());
  PressTab(first_);
  EXPECT_TRUE(second_->Focused());
  DWORD start = 0, end = 0;
  SendMessageA(platform::win32::WindowOf(second_), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 10u);
  PressTab(second_);
  EXPECT_TRUE(last_->Focused());
  PressTab(last_);
  EXPECT_TRUE(first_->Focused());
}

TEST_F(Win32Test, PaintPumpRunsUntilTheWindowIsPaintedAndNoLonger) {
  Control* box = AddAt(Form(), ControlKind::PaintBox, 10, 0, 0, 100, 100);
  int paints = 0;
  box->OnPaint = [&paints](platform::Canvas&) { ++paints; };
  CreateAndShow();
  HWND boxWindow = Child(FormWindow(), 10);
  platform::PumpPendingMessages();
  // The first pump lets the initial paint through; the count restarts so that only the
  // invalidation below is counted.
  paints = 0;

  // Nothing to paint: a waiting message stays queued.
  PostMessageA(FormWindow(), WM_USER + 7, 0, 0);
  platform::PumpPaintMessages(Form());
  MSG waiting;
  EXPECT_TRUE(PeekMessageA(&waiting, FormWindow(), WM_USER + 7, WM_USER + 7, PM_NOREMOVE));

  box->Invalidate();
  platform::PumpPaintMessages(Form());
  EXPECT_EQ(paints, 1);
  // FALSE from GetUpdateRect means no update region is left, so one pump both painted and
  // validated the box.
  EXPECT_FALSE(GetUpdateRect(boxWindow, nullptr, FALSE));
  // Removes the WM_USER + 7 message that is still queued, so it does not reach later steps.
  platform::PumpPendingMessages();
}

// The close protocol leaves the program ending for good, so it is one test.
TEST_F(Win32Test, CloseRequestEndsTheProgramInAPumpAndTheLoopDestroysTheForm) {
  int destroyed = 0;
  Form().OnDestroy = [&destroyed] { ++destroyed; };
  CreateAndShow();
  HWND window = FormWindow();

  // The request is only posted, so nothing has ended until a pump handles it.
  platform::PostCloseRequest(Form());
  EXPECT_FALSE(platform::ProgramEnding());
  platform::PumpPendingMessages();  // WM_CLOSE answered with a quit, then the quit
  EXPECT_TRUE(platform::ProgramEnding());
  EXPECT_TRUE(IsWindow(window));  // a pump inside a run destroys nothing
  EXPECT_EQ(destroyed, 0);

  // The loop returns 0, destroys the window and calls OnDestroy exactly once.
  EXPECT_EQ(platform::RunMessageLoop(Form()), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Win32Test, EndOfTheSessionDestroysTheFormAtOnce) {
  int destroyed = 0;
  Form().OnDestroy = [&destroyed] { ++destroyed; };
  CreateAndShow();
  HWND window = FormWindow();
  // With FALSE the session is not ending and the window stays. With TRUE it is destroyed within
  // the SendMessageA call, with no loop running.
  SendMessageA(window, WM_ENDSESSION, FALSE, 0);
  EXPECT_TRUE(IsWindow(window));
  SendMessageA(window, WM_ENDSESSION, TRUE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
