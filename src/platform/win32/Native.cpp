/*
 * Runs every window of ours through one procedure that finds its Native in the window's user data,
 * hands notifications a parent gets about a child to that child's Native, and paints own-drawn
 * kinds through an off-screen buffer. Own-class windows attach on WM_NCCREATE, while system
 * controls are attached and subclassed right after creation; both detach on WM_NCDESTROY or in the
 * destructor, restoring the class procedure. Caption, label text and bar position changes go
 * through Apply, which holds them back in the shared `held` list until ShowHeldChanges shows them.
 * Realign and FitToText rewrite the control's stored bounds as well as the window's.
 */
#include "platform/win32/Native.h"

#include <algorithm>
#include <vector>

#include "platform/Clock.h"
#include "platform/win32/Drawing.h"

namespace platform::win32 {

namespace {

// About the pace of a film: faster than anyone reads, slow enough to cost little.
constexpr uint32_t kRepaintIntervalMs = 30;

// Controls with a change held back, in the order they were first held.
std::vector<Native*> held;

// The child a parent's message is about, for the messages handed to the child.
HWND NotifyingChild(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY: return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    // A zero wParam means the item belongs to a menu, not to a child window.
    case WM_DRAWITEM: return wParam != 0 ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    default: return nullptr;
  }
}

Native* ParentNative(const Control& control) {
  return control.Parent() ? static_cast<Native*>(control.Parent()->Native()) : nullptr;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

// Kept in the user data of the windows that run our procedure: looked up for
// every message, and under Wine a window property is a round trip to its
// server where the user data is read in the process. A window of another
// procedure (a control's own inner window) may use its user data otherwise.
Native* NativeOf(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&Native::WindowProc)) return nullptr;
  return reinterpret_cast<Native*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

HWND WindowOf(const Control* control) {
  if (control == nullptr || control->Native() == nullptr) return nullptr;
  return static_cast<Native*>(control->Native())->Handle();
}

// Leaving `held` first keeps ShowHeldChanges from reaching a freed Native.
Native::~Native() {
  held.erase(std::remove(held.begin(), held.end(), this), held.end());
  if (hwnd_ == nullptr) return;
  HWND hwnd = hwnd_;
  // With the user data cleared, messages sent during DestroyWindow go to the default procedures.
  Detach();  // no handler runs for a control that is being released
  DestroyWindow(hwnd);
}

LRESULT CALLBACK Native::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Native* native = NativeOf(hwnd);
  // CreateOwn passes this as the creation parameter; system controls pass null and are attached by
  // CreateSystem. Messages before WM_NCCREATE reach DefWindowProc.
  if (native == nullptr && message == WM_NCCREATE) {
    native = static_cast<Native*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (native != nullptr) native->Attach(hwnd);
  }
  if (native == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (HWND child = NotifyingChild(message, wParam, lParam)) {
    Native* about = NativeOf(child);
    LRESULT result = 0;
    // A child that declines, or is this window itself, leaves the message to this window's own
    // handling.
    if (about != nullptr && about != native && about->Reflected(message, wParam, lParam, &result)) return result;
  }
  if (message == WM_NCDESTROY) {
    // The class procedure sees the last message before the original procedure is restored, and
    // hwnd_ is cleared so the destructor does not destroy again.
    LRESULT result = native->Default(message, wParam, lParam);
    native->Detach();
    return result;
  }
  return native->Handle(message, wParam, lParam);
}

LRESULT Native::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      if (OwnDrawn()) return 1;  // the paint covers everything
      break;
    case WM_PAINT:
      if (OwnDrawn()) {
        PaintBuffered(hwnd_, buffer_, [this](HDC dc, const RECT& client) { Draw(dc, client); });
        return 0;
      }
      break;
    case WM_PRINTCLIENT:
      if (OwnDrawn()) {
        RECT client;
        GetClientRect(hwnd_, &client);
        // WM_PRINTCLIENT draws straight into the dc it brings, without the buffer.
        Draw(reinterpret_cast<HDC>(wParam), client);
        return 0;
      }
      break;
    case WM_DESTROY: Fire(control_.OnDestroy); break;
    default: break;
  }
  return Default(message, wParam, lParam);
}

LRESULT Native::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  if (baseProc_ != nullptr) return CallWindowProcW(baseProc_, hwnd_, message, wParam, lParam);
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool Native::Reflected(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

// Stores this in the user data, the slot NativeOf reads.
void Native::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Native::Detach() {
  if (baseProc_ != nullptr) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(baseProc_));
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  baseProc_ = nullptr;
  hwnd_ = nullptr;
}

void Native::CreateOwn(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent) {
  Rect b = control_.Bounds();
  // A top-level window's menu argument is a menu handle, so a form gets no id.
  HMENU id = parent != nullptr ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_.Id())) : nullptr;
  // The window attaches itself during this call through WM_NCCREATE; if creation fails, hwnd_
  // stays null and Apply does nothing.
  CreateWindowExW(exStyle, className, Wide(control_.StoredText()).c_str(), style, b.left, b.top, b.width, b.height,
                  parent, id, GetModuleHandleW(nullptr), this);
}

void Native::CreateSystem(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent) {
  Rect b = control_.Bounds();
  HWND hwnd = CreateWindowExW(exStyle, className, Wide(control_.StoredText()).c_str(), style, b.left, b.top, b.width,
                              b.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_.Id())),
                              GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) return;
  // Attaching before replacing the procedure means the first message through WindowProc already
  // finds its Native; messages during creation went to the class procedure alone.
  Attach(hwnd);
  baseProc_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Native::WindowProc)));
  // FALSE: no redraw, the window has not been painted yet.
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(control_)), FALSE);
}

DWORD Native::CommonStyle() const {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (control_.Visible()) style |= WS_VISIBLE;
  if (!control_.Enabled()) style |= WS_DISABLED;
  if (control_.TabStop()) style |= WS_TABSTOP;
  return style;
}

void Native::ApplyBorder() {
  // The client edge is cleared and then added back as the border asks; SWP_FRAMECHANGED makes the
  // frame be measured again.
  LONG_PTR exStyle = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE);
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, exStyle | static_cast<LONG_PTR>(BorderExStyle()));
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Native::Apply(Change change) {
  if (hwnd_ == nullptr) return;
  // Example: a label text is shown at 100 ms and changed again at 110 ms; 10 < 30, so it is held,
  // and any further changes before it is shown only set the flag again.
  if (Paced(change) && !Due()) {
    // The control joins `held` only when neither flag is set.
    if (!heldText_ && !heldProgress_) held.push_back(this);
    (change == Change::Text ? heldText_ : heldProgress_) = true;
    return;
  }
  Show(change);
}

// Swapping empties `held` first, so controls that are not yet due, and changes made while others
// are shown, queue up anew.
void Native::ShowHeldChanges(bool all) {
  if (held.empty()) return;
  std::vector<Native*> waiting;
  waiting.swap(held);
  for (Native* native : waiting) {
    if (!all && !native->Due()) {
      held.push_back(native);
      continue;
    }
    // Both flags are read and cleared before anything is shown.
    const bool text = native->heldText_, progress = native->heldProgress_;
    native->heldText_ = native->heldProgress_ = false;
    if (text) native->Show(Change::Text);
    if (progress) native->Show(Change::Progress);
  }
}

bool Native::Paced(Change change) const {
  switch (control_.Kind()) {
    case ControlKind::Form:
    case ControlKind::Label:
    case ControlKind::ShadowLabel: return change == Change::Text;
    case ControlKind::ProgressBar: return change == Change::Progress;
    default: return false;
  }
}

// A control never shown is due at once; shown at 100 ms, it is due again from 130 ms.
bool Native::Due() const { return !shownOnce_ || Milliseconds() - shownAt_ >= kRepaintIntervalMs; }

void Native::Show(Change change) {
  // The time is taken only for paced changes, so another kind of change does not delay the next
  // caption.
  if (Paced(change)) {
    shownAt_ = Milliseconds();
    shownOnce_ = true;
    // A change shown now makes an older held one of the same kind moot.
    (change == Change::Text ? heldText_ : heldProgress_) = false;
  }
  switch (change) {
    case Change::Bounds: ApplyBounds(); break;
    case Change::Text:
      SetWindowTextW(hwnd_, Wide(control_.StoredText()).c_str());
      FitToText();
      Invalidate();
      break;
    case Change::Colors: ApplyColors(); break;
    case Change::Font: ApplyFont(); break;
    case Change::Visible:
      // A child is shown without activation; a form is activated when shown.
      ShowWindow(hwnd_, control_.Visible() ? (control_.Parent() ? SW_SHOWNA : SW_SHOW) : SW_HIDE);
      // Hidden aligned children are skipped by Realign, so the parent lays out again.
      if (control_.GetAlign() != Align::None && ParentNative(control_)) ParentNative(control_)->Realign();
      break;
    case Change::Enabled: EnableWindow(hwnd_, control_.Enabled()); break;
    case Change::Focus: ::SetFocus(hwnd_); break;
    case Change::Style: ApplyStyle(); break;
    case Change::Progress: ApplyProgress(); break;
    case Change::PasswordChar: ApplyPasswordChar(); break;
    case Change::Repaint: Invalidate(); break;
  }
}

void Native::ApplyBounds() {
  Rect b = control_.Bounds();
  // A form is moved without changing its z-order or activating it; children are moved with a
  // repaint.
  if (control_.Parent() == nullptr) {
    SetWindowPos(hwnd_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    MoveWindow(hwnd_, b.left, b.top, b.width, b.height, TRUE);
  }
  FitToText();
  if (control_.GetAlign() != Align::None && ParentNative(control_)) ParentNative(control_)->Realign();
}

void Native::ApplyColors() { Invalidate(); }

void Native::ApplyFont() {
  // Only subclassed system controls take WM_SETFONT; own-drawn kinds select ControlFont themselves
  // while drawing.
  if (baseProc_ != nullptr) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(control_)), TRUE);
  FitToText();
  Invalidate();
}

void Native::ApplyStyle() {
  LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  style = control_.TabStop() ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  FitToText();
  Invalidate();
}

std::string Native::ReadText() {
  if (hwnd_ == nullptr) return control_.StoredText();
  // One extra character for the terminator; the string is then cut to the count actually copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, &text[0], static_cast<int>(text.size()))));
  return Utf8(text);
}

bool Native::HasFocus() { return hwnd_ != nullptr && GetFocus() == hwnd_; }

void Native::Realign() {
  // A call made while this window's layout is under way returns at once.
  if (hwnd_ == nullptr || realigning_) return;
  realigning_ = true;
  RECT client;
  GetClientRect(hwnd_, &client);
  int top = 0;
  auto place = [](Control& child, const Rect& bounds) {
    // Unchanged bounds cause no move; a child without a window has only its stored bounds updated.
    if (SameRect(child.Bounds(), bounds)) return;
    child.StoreBounds(bounds);
    if (HWND window = WindowOf(&child)) MoveWindow(window, bounds.left, bounds.top, bounds.width, bounds.height, TRUE);
  };
  // Example: a 400x300 client with top children 20 and 30 high places them at y 0 and 20; each
  // client child then gets 0,50,400,250.
  for (const auto& child : control_.Children()) {
    if (child->GetAlign() != Align::Top || !child->Visible()) continue;
    place(*child, Rect{0, top, client.right, child->Bounds().height});
    top += child->Bounds().height;
  }
  for (const auto& child : control_.Children()) {
    if (child->GetAlign() != Align::Client || !child->Visible()) continue;
    // Every client-aligned child gets the same rest of the area, height 0 if the top children fill
    // it.
    place(*child, Rect{0, top, client.right, client.bottom > top ? client.bottom - top : 0});
  }
  realigning_ = false;
}

void Native::PaintBackground(HDC dc, const RECT& area) {
  // The dc's origin is the child's top-left, so only the area's size is filled.
  RECT local = {0, 0, area.right - area.left, area.bottom - area.top};
  FillColor(dc, local, ResolveColor(control_.Color()));
}

void Native::PaintOwnBackground(HDC dc, const RECT& client) {
  Native* parent = ParentNative(control_);
  if (control_.Transparent() && parent != nullptr && parent->Handle() != nullptr) {
    RECT area = client;
    // The RECT is mapped as its two corner points into the parent's client coordinates.
    MapWindowPoints(hwnd_, parent->Handle(), reinterpret_cast<POINT*>(&area), 2);
    parent->PaintBackground(dc, area);
  } else {
    FillColor(dc, client, ResolveColor(control_.Color()));
  }
}

void Native::Invalidate() { InvalidateRect(hwnd_, nullptr, TRUE); }

void Native::FitToText() {
  // Width is the text extent and height the font's line height; the position is kept, and empty
  // text gives width 0.
  if (!control_.AutoSize() || hwnd_ == nullptr) return;
  const std::wstring text = Wide(control_.StoredText());
  HDC dc = GetDC(hwnd_);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(control_));
  SIZE extent = {0, 0};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, oldFont);
  ReleaseDC(hwnd_, dc);
  Rect b = control_.Bounds();
  Rect fitted{b.left, b.top, extent.cx, metrics.tmHeight};
  if (SameRect(b, fitted)) return;
  control_.StoreBounds(fitted);
  // Moving the window may send WM_SIZE, which reaches Handle before this returns.
  MoveWindow(hwnd_, fitted.left, fitted.top, fitted.width, fitted.height, TRUE);
}

void Native::Fire(const std::function<void()>& handler) {
  if (!handler) return;
  std::function<void()> copy = handler;
  copy();
}

}  // namespace platform::win32
