// The window layer: one control class for every kind the program uses, plus the
// message loop, its pumps and the Windows user and shell services.
//
// A Control keeps every property itself, so the program and the tests read them
// back the same way under both backends. The win32 backend attaches a native
// window to each control when CreateWindows() runs and pushes every later change
// into it; the headless backend keeps the state only and records what happened
// (see platform/headless/Headless.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace platform {

// 0x00BBGGRR, or with bit 31 set a system colour whose index is the low byte.
using ColorValue = uint32_t;
constexpr ColorValue kSystemColorFlag = 0x80000000u;
constexpr ColorValue SystemColor(int index) { return kSystemColorFlag | static_cast<uint32_t>(index); }
// The system colour indexes the window uses (GetSysColor).
constexpr int kColorWindow = 5;       // COLOR_WINDOW
constexpr int kColorWindowText = 8;   // COLOR_WINDOWTEXT
constexpr int kColorButtonFace = 15;  // COLOR_BTNFACE
constexpr int kColorHotLight = 26;    // COLOR_HOTLIGHT
// Resolves a system colour (GetSysColor) each time it is called.
uint32_t ResolveColor(ColorValue color);

enum class ControlKind { Form, Label, ShadowLabel, GradientPanel, Edit, FlatButton, PaintBox, ProgressBar, RichView };
enum class Align { None, Top, Client };
enum class TextAlign { Left, Center, Right };
enum class VerticalAlign { Top, Center, Bottom };

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// What a paint handler draws on.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Plain source copies of the bitmap's pixels.
  virtual void Draw(const Bitmap& bitmap, int x, int y) = 0;
  virtual void StretchDraw(const Bitmap& bitmap, const Rect& target) = 0;
};

class Control;

// Backend hooks of one control (win32: its HWND). Absent in the headless backend.
class NativeControl {
 public:
  enum class Change { Bounds, Text, Colors, Font, Visible, Enabled, Focus, Style, Progress, PasswordChar, Repaint };
  virtual ~NativeControl() = default;
  virtual void Apply(Change change) = 0;
  // What the user typed into an edit box (the control's own copy may be stale).
  virtual std::string ReadText() = 0;
  virtual bool HasFocus() = 0;
  virtual void LoadRichText(const std::string& rtf, bool replaceAll) = 0;
  virtual void AppendPlainText(const std::string& text) = 0;
  virtual void SetCaret(int position) = 0;
};

class Control {
 public:
  // Children are owned by their parent; a form is owned by whoever built it.
  Control(ControlKind kind, Control* parent, int id);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  Control* Parent() const { return parent_; }
  int Id() const { return id_; }  // stable, for the test driver
  const std::vector<std::unique_ptr<Control>>& Children() const { return children_; }
  Control* Add(ControlKind kind, int id);  // a new child

  // Geometry: left/top within the parent's client area; for a form the outer
  // rectangle on the screen.
  void SetBounds(int left, int top, int width, int height);
  void SetAlign(Align align);
  Rect Bounds() const { return bounds_; }
  Align GetAlign() const { return align_; }
  // Labels that follow their text's extent.
  void SetAutoSize(bool on);
  bool AutoSize() const { return autoSize_; }

  void SetText(const std::string& text);
  std::string Text() const;

  void SetColor(ColorValue color);      // background
  void SetFontColor(ColorValue color);  // text; gives the control its font
  void SetBold(bool bold);
  ColorValue Color() const { return color_; }
  ColorValue FontColor() const { return fontColor_; }
  bool Bold() const { return bold_; }
  bool HasFont() const { return hasFont_; }

  void SetVisible(bool visible);
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  bool Enabled() const { return enabled_; }
  void SetFocus();
  bool Focused() const;
  void SetTabStop(bool on);
  bool TabStop() const { return tabStop_; }

  void SetBorder(bool on);
  void SetTransparent(bool on);
  void SetDoubleBuffered(bool on);
  bool Border() const { return border_; }
  bool Transparent() const { return transparent_; }
  bool DoubleBuffered() const { return doubleBuffered_; }

  // Form: style.
  void SetMaximizeBox(bool on);
  bool MaximizeBox() const { return maximizeBox_; }
  // Shadow label.
  void SetShadow(int depth, ColorValue color);
  void SetTextAlign(TextAlign horizontal, VerticalAlign vertical);
  int ShadowDepth() const { return shadowDepth_; }
  ColorValue ShadowColor() const { return shadowColor_; }
  TextAlign HorizontalAlign() const { return textAlign_; }
  VerticalAlign VerticalTextAlign() const { return verticalAlign_; }
  // Gradient panel.
  void SetGradient(ColorValue top, ColorValue bottom);
  ColorValue GradientTop() const { return gradientTop_; }
  ColorValue GradientBottom() const { return gradientBottom_; }
  // Edit box: 0 shows the text, '*' masks it (EM_SETPASSWORDCHAR).
  void SetPasswordChar(char c);
  char PasswordChar() const { return passwordChar_; }
  // Flat button.
  void SetFlat(bool on, int shiftX, int shiftY);
  bool Flat() const { return flat_; }
  int CaptionShiftX() const { return shiftX_; }
  int CaptionShiftY() const { return shiftY_; }
  // A button takes the keyboard focus when clicked with the mouse; switched
  // off, the focus stays where it was (Tab still reaches the button, and Space
  // and Enter still press it). Read by the window when a click comes.
  void SetFocusOnClick(bool on);
  bool FocusOnClick() const { return focusOnClick_; }
  // Progress bar: 0..100; positions above 100 show a full bar.
  void SetPosition(int position);
  void SetBarColor(ColorValue color);
  int Position() const { return position_; }
  ColorValue BarColor() const { return barColor_; }
  // Rich-text view.
  void LoadRichText(const std::string& rtf, bool replaceAll);
  void AppendPlainText(const std::string& text);
  void SetCaret(int position);
  const std::string& RichContent() const { return richContent_; }  // headless record
  // Asks for a repaint.
  void Invalidate();

  std::function<void()> OnClick;
  std::function<void(int virtualKey)> OnKeyUp;
  std::function<void(Canvas&)> OnPaint;
  std::function<void(const std::string& link)> OnLinkClick;
  std::function<void()> OnDestroy;
  // Form: the system's session ends (log-off, shut-down). The program is then
  // ending, and the window is destroyed: at once, or, when this comes inside a
  // pump (InsidePump), once control is back in the message loop, so that the
  // handler at work returns first.
  std::function<void()> OnEndSession;

  // Backend use.
  void AttachNative(std::unique_ptr<NativeControl> native);
  NativeControl* Native() const { return native_.get(); }
  // From the native side: what the window itself changed (typed text, the
  // extent of a label fitted to its text, focus), stored without a push back.
  void StoreText(const std::string& text) { text_ = text; }
  const std::string& StoredText() const { return text_; }  // without asking the window
  void StoreBounds(const Rect& bounds) { bounds_ = bounds; }
  // The form a control belongs to.
  Control& Root();

 private:
  void Changed(NativeControl::Change change);

  ControlKind kind_;
  Control* parent_;
  int id_;
  std::vector<std::unique_ptr<Control>> children_;
  std::unique_ptr<NativeControl> native_;
  Rect bounds_;
  Align align_ = Align::None;
  bool autoSize_ = false;
  std::string text_;
  ColorValue color_ = SystemColor(kColorButtonFace);
  ColorValue fontColor_ = SystemColor(kColorWindowText);
  bool hasFont_ = false;
  bool bold_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  bool focused_ = false;
  bool tabStop_ = false;
  bool border_ = true;
  bool transparent_ = false;
  bool doubleBuffered_ = false;
  bool maximizeBox_ = true;
  int shadowDepth_ = 0;
  ColorValue shadowColor_ = 0;
  TextAlign textAlign_ = TextAlign::Left;
  VerticalAlign verticalAlign_ = VerticalAlign::Top;
  ColorValue gradientTop_ = 0, gradientBottom_ = 0;
  char passwordChar_ = 0;
  bool flat_ = false;
  int shiftX_ = 0, shiftY_ = 0;
  bool focusOnClick_ = true;
  int position_ = 0;
  ColorValue barColor_ = 0;
  std::string richContent_;
};

// A folder chooser: title, owner window, file-system folders only.
struct FolderChooser {
  std::string title;
  Control* owner = nullptr;
};

// --- Application services -------------------------------------------------

// Runtime and window-class start-up; call once before any window is made.
void InitPlatform();
// Creates the native windows of a form and all of its controls, hidden.
void CreateWindows(Control& form);
// Centres a form on the primary screen (floor((screen - size) / 2)).
void CenterOnScreen(Control& form);
// Shows the form (focus on its first tab stop), runs the loop until the program
// is ending, then destroys the form's windows (OnDestroy runs). Returns the
// exit status 0.
int RunMessageLoop(Control& form);
// Dispatches queued messages while any are waiting; a quit message marks the
// program as ending instead of being dispatched.
void PumpPendingMessages();
// While a paint request for `window` is pending, dispatches the next message.
void PumpPaintMessages(Control& window);
// For progress reports, which come far more often than anyone can click or
// read: pumps as PumpPendingMessages does when about 20 ms have passed since
// it last did, and returns at once otherwise (the headless backend pumps
// every time).
void LetMessagesThrough();
// True while one of the two pumps above runs messages from inside a handler
// that is still at work (a run lets the window's messages through): what such
// a message does must not pull the window from under that handler.
bool InsidePump();
// Posts WM_CLOSE to the form. Its answer is a quit message.
void PostCloseRequest(Control& form);
bool ProgramEnding();

// MessageBoxW. owner nullptr: no owner window. Returns the IDOK/IDYES/IDNO code.
constexpr uint32_t kMbOk = 0x0, kMbYesNo = 0x4, kMbIconQuestion = 0x20, kMbSetForeground = 0x10000;
constexpr int kIdOk = 1, kIdYes = 6, kIdNo = 7;
int ShowMessageBox(Control* owner, const std::string& text, const std::string& caption, uint32_t type);
// MessageBeep types.
constexpr uint32_t kBeepDefault = 0x0, kBeepExclamation = 0x30;
void Beep(uint32_t type);  // MessageBeep
// Runs the chooser modally; true and the path when the user confirmed a folder.
bool BrowseForFolder(const FolderChooser& chooser, std::string* path);

}  // namespace platform
