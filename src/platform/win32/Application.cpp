// Start-up, window creation, the message loop and its pumps.
//
// A close request posts WM_CLOSE; the form answers with a quit message. Whoever
// takes the quit (the main loop or a pump inside a running handler) marks the
// program as ending, and the main loop stops as soon as control is back in it.
// Only then is the form destroyed, so a run in progress always finishes first.
// The end of the session (WM_ENDSESSION) taken inside a pump is held back the
// same way; elsewhere the form is destroyed at once (see Form.cpp).
#include "platform/win32/Native.h"  // first: brings windows.h, which the headers below need

#include <commctrl.h>
#include <objbase.h>

#include "platform/Clock.h"

namespace platform {

namespace {

bool ending = false;
// A click waits at most this long for a progress report's pump, well within
// the tenth of a second that a person takes for prompt.
constexpr uint32_t kLetThroughIntervalMs = 20;
int pumpDepth = 0;  // pumps running, one inside the other

// Counts a pump for as long as it runs: messages sent from other threads are
// handled inside PeekMessage itself, not only those it hands on.
class TPumpScope {
 public:
  TPumpScope() { ++pumpDepth; }
  ~TPumpScope() { --pumpDepth; }
  TPumpScope(const TPumpScope&) = delete;
  TPumpScope& operator=(const TPumpScope&) = delete;
};

using win32::Native;

void RegisterClassOf(const wchar_t* name, UINT style, HICON icon, HICON smallIcon) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = &Native::WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hIcon = icon;
  windowClass.hIconSm = smallIcon;
  windowClass.lpszClassName = name;
  RegisterClassExW(&windowClass);
}

std::unique_ptr<Native> NewNative(Control& control) {
  switch (control.Kind()) {
    case ControlKind::Form: return win32::NewForm(control);
    case ControlKind::Label: return win32::NewLabel(control);
    case ControlKind::ShadowLabel: return win32::NewShadowLabel(control);
    case ControlKind::GradientPanel: return win32::NewGradientPanel(control);
    case ControlKind::Edit: return win32::NewEdit(control);
    case ControlKind::FlatButton: return win32::NewFlatButton(control);
    case ControlKind::PaintBox: return win32::NewPaintBox(control);
    case ControlKind::ProgressBar: return win32::NewProgressBar(control);
    case ControlKind::RichView: return win32::NewRichView(control);
  }
  return nullptr;
}

// Parents first, children in the order they were added: that order is the
// tab order and the order in which siblings are stacked.
void CreateTree(Control& control, HWND parent) {
  std::unique_ptr<Native> native = NewNative(control);
  Native* made = native.get();
  control.AttachNative(std::move(native));
  made->Create(parent);
  for (const auto& child : control.Children()) CreateTree(*child, made->Handle());
  made->Realign();
}

// The largest whole number not above v / 2.
int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Hands one message on; a quit message is not dispatched but ends the program.
void TakeMessage(const MSG& message) {
  if (message.message == WM_QUIT) {
    ending = true;
    return;
  }
  win32::ProcessMessage(message);
}

}  // namespace

namespace win32 {

void MarkEnding() { ending = true; }

void RegisterWindowClasses() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto icon = [instance](int sizeMetric) {
    int size = GetSystemMetrics(sizeMetric);
    return static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  };
  RegisterClassOf(kFormClass, 0, icon(SM_CXICON), icon(SM_CXSMICON));
  RegisterClassOf(kLabelClass, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr);
  RegisterClassOf(kShadowLabelClass, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr);
  RegisterClassOf(kPanelClass, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr);
  RegisterClassOf(kPaintBoxClass, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr);
}

}  // namespace win32

void InitPlatform() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  LoadLibraryW(L"riched20.dll");
  // The folder browser and shell launches want COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  win32::RegisterWindowClasses();
}

void CreateWindows(Control& form) { CreateTree(form, nullptr); }

void CenterOnScreen(Control& form) {
  Rect r = form.Bounds();
  int left = FloorHalf(GetSystemMetrics(SM_CXSCREEN) - r.width);
  int top = FloorHalf(GetSystemMetrics(SM_CYSCREEN) - r.height);
  form.SetBounds(left, top, r.width, r.height);
}

int RunMessageLoop(Control& form) {
  HWND window = win32::WindowOf(&form);
  if (window != nullptr) {
    form.SetVisible(true);
    SetForegroundWindow(window);
    if (Control* first = win32::NextTabStop(form, nullptr, false)) first->SetFocus();
  }
  MSG message;
  while (!ending && IsWindow(window)) {
    // The program waits for the user: everything held back is shown first.
    Native::ShowHeldChanges(true);
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    TakeMessage(message);
  }
  if (IsWindow(window)) DestroyWindow(window);
  return 0;
}

void PumpPendingMessages() {
  TPumpScope pumping;
  Native::ShowHeldChanges(false);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) TakeMessage(message);
}

void PumpPaintMessages(Control& window) {
  HWND hwnd = win32::WindowOf(&window);
  if (hwnd == nullptr) return;
  TPumpScope pumping;
  MSG message;
  // A paint request of the window or one of its children is still waiting.
  while (PeekMessageW(&message, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) break;
    TakeMessage(message);
  }
}

void PostCloseRequest(Control& form) {
  HWND window = win32::WindowOf(&form);
  if (window == nullptr || !PostMessageW(window, WM_CLOSE, 0, 0)) ending = true;
}

void LetMessagesThrough() {
  static uint32_t pumpedAt = 0;
  static bool pumped = false;
  const uint32_t now = Milliseconds();
  if (pumped && now - pumpedAt < kLetThroughIntervalMs) return;
  pumped = true;
  pumpedAt = now;
  PumpPendingMessages();
}

bool InsidePump() { return pumpDepth > 0; }

bool ProgramEnding() { return ending; }

}  // namespace platform
