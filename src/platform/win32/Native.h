// The win32 backend's own shapes: one Native per Control, owning its HWND.
//
// Every window of ours, own class or subclassed system control, runs through
// one window procedure that finds its Native in the window's user data. Messages that
// Windows sends to a parent about a child (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM,
// WM_CTLCOLOR*) are handed to the child's Native first, so each kind keeps its
// behaviour in one place. The Control keeps all state; a Native only shows it
// and reports back what the user changed (bounds of the form, typed text).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/Controls.h"
#include "platform/win32/Drawing.h"
#include "platform/win32/system/WideText.h"

namespace platform::win32 {

class Native : public NativeControl {
 public:
  explicit Native(Control& control) : control_(control) {}
  ~Native() override;
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  // Makes the window from the control's current state; parent null for a form.
  virtual void Create(HWND parent) = 0;
  HWND Handle() const { return hwnd_; }
  Control& Owner() const { return control_; }

  // Pushes a change of the control into its window. A new caption, label text
  // or bar position is held back while the control was shown less than about
  // 30 ms ago: a run reports progress far more often than anyone can read it,
  // and under Wine every repaint and caption costs. ShowHeldChanges shows what
  // was held, so the last state of every control is always shown.
  void Apply(Change change) override;
  // Shows every held change (all), or those whose control was shown long
  // enough ago. Called by the pumps, and with all before the program waits
  // for the user (the idle message loop, a message box).
  static void ShowHeldChanges(bool all);
  std::string ReadText() override;
  bool HasFocus() override;
  void LoadRichText(const std::string&, bool) override {}
  void AppendPlainText(const std::string&) override {}
  void SetCaret(int) override {}

  // Lays out the children aligned to the top edge or to the rest of the client
  // area, margin 0.
  void Realign();
  // Fills `dc` with what a transparent child at `area` (client coordinates of
  // this window) shows behind it; the dc's origin is the child's top-left.
  virtual void PaintBackground(HDC dc, const RECT& area);

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Window procedure of this window; Default() runs the class's own.
  virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  // A message about this control that its parent received; true when answered.
  virtual bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Own-drawn kinds draw here, into an off-screen image of the client area.
  virtual bool OwnDrawn() const { return false; }
  virtual void Draw(HDC, const RECT&) {}
  virtual void ApplyColors();
  virtual void ApplyFont();
  virtual void ApplyStyle();
  virtual void ApplyProgress() {}
  virtual void ApplyPasswordChar() {}

  // Window of an own class (see RegisterWindowClasses) or a subclassed system
  // control, at the control's bounds, with its id, text and visibility.
  void CreateOwn(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent);
  void CreateSystem(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent);
  // Styles that follow the control's state: visible, disabled, tab stop.
  DWORD CommonStyle() const;
  // Kinds with a frame: a sunken edge while the control has a border.
  DWORD BorderExStyle() const { return control_.Border() ? WS_EX_CLIENTEDGE : 0; }
  void ApplyBorder();
  // Paints what the parent shows behind this control (transparent), or the
  // control's own background colour.
  void PaintOwnBackground(HDC dc, const RECT& client);
  void Invalidate();
  // Label sizes that follow the text; no-op unless the control is fitted.
  void FitToText();
  // Runs a handler by copy: it may replace itself while it runs.
  static void Fire(const std::function<void()>& handler);

  Control& control_;
  HWND hwnd_ = nullptr;

 private:
  void Attach(HWND hwnd);
  void Detach();
  void ApplyBounds();
  void Show(Change change);
  // Captions, label texts and bar positions: the changes a run makes all along.
  bool Paced(Change change) const;
  bool Due() const;

  WNDPROC baseProc_ = nullptr;  // system controls: the class's own procedure
  bool realigning_ = false;
  OffscreenImage buffer_;  // own-drawn kinds paint here first
  uint32_t shownAt_ = 0;   // when a paced change was last shown (platform::Milliseconds)
  bool shownOnce_ = false;
  bool heldText_ = false, heldProgress_ = false;
};

Native* NativeOf(HWND hwnd);
HWND WindowOf(const Control* control);

// One per kind.
std::unique_ptr<Native> NewForm(Control& control);
std::unique_ptr<Native> NewLabel(Control& control);
std::unique_ptr<Native> NewShadowLabel(Control& control);
std::unique_ptr<Native> NewGradientPanel(Control& control);
std::unique_ptr<Native> NewEdit(Control& control);
std::unique_ptr<Native> NewFlatButton(Control& control);
std::unique_ptr<Native> NewPaintBox(Control& control);
std::unique_ptr<Native> NewProgressBar(Control& control);
std::unique_ptr<Native> NewRichView(Control& control);

// Class names of our own window kinds, registered once by InitPlatform.
constexpr const wchar_t* kFormClass = L"OmbrixForm";
constexpr const wchar_t* kLabelClass = L"OmbrixLabel";
constexpr const wchar_t* kShadowLabelClass = L"OmbrixShadowLabel";
constexpr const wchar_t* kPanelClass = L"OmbrixPanel";
constexpr const wchar_t* kPaintBoxClass = L"OmbrixPaintBox";
void RegisterWindowClasses();

// Message loop pieces (Navigation.cpp, Application.cpp).
void ProcessMessage(const MSG& message);
Control* NextTabStop(Control& form, Control* current, bool backward);
void MarkEnding();

}  // namespace platform::win32
