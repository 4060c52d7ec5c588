// Keyboard navigation of our own: Tab and Shift+Tab move the focus through the
// tab stops of a form in the order the controls were made, skipping hidden and
// disabled ones. Every loop and pump hands its messages through here.
#include <vector>

#include "platform/win32/Native.h"

namespace platform::win32 {

namespace {

void CollectTabStops(Control& control, std::vector<Control*>* stops) {
  if (!control.Visible() || !control.Enabled()) return;
  if (control.TabStop() && control.Parent() != nullptr) stops->push_back(&control);
  for (const auto& child : control.Children()) CollectTabStops(*child, stops);
}

Control* FindByWindow(Control& control, HWND hwnd) {
  if (WindowOf(&control) == hwnd) return &control;
  for (const auto& child : control.Children()) {
    if (Control* found = FindByWindow(*child, hwnd)) return found;
  }
  return nullptr;
}

// The position of `current` among all controls in creation order, so a
// control that is no tab stop (a clicked rich view) still has a next one.
int OrderOf(Control& control, Control* current, int* counter) {
  if (&control == current) return *counter;
  ++*counter;
  for (const auto& child : control.Children()) {
    int found = OrderOf(*child, current, counter);
    if (found >= 0) return found;
  }
  return -1;
}

bool HandleTab(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  if ((GetKeyState(VK_CONTROL) & 0x8000) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  Native* form = NativeOf(root);
  if (form == nullptr || form->Owner().Parent() != nullptr) return false;
  Control* current = FindByWindow(form->Owner(), GetFocus());
  bool backward = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  Control* next = NextTabStop(form->Owner(), current, backward);
  if (next == nullptr) return true;
  next->SetFocus();
  // As in a dialog: text reached by Tab is selected, so typing replaces it.
  if (next->Kind() == ControlKind::Edit) SendMessageW(WindowOf(next), EM_SETSEL, 0, -1);
  return true;
}

}  // namespace

Control* NextTabStop(Control& form, Control* current, bool backward) {
  std::vector<Control*> stops;
  CollectTabStops(form, &stops);
  if (stops.empty()) return nullptr;
  if (current == nullptr) return backward ? stops.back() : stops.front();
  int counter = 0;
  int at = OrderOf(form, current, &counter);
  if (backward) {
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
      int order = 0;
      if (OrderOf(form, *it, &order) < at) return *it;
    }
    return stops.back();
  }
  for (Control* stop : stops) {
    int order = 0;
    if (OrderOf(form, stop, &order) > at) return stop;
  }
  return stops.front();
}

void ProcessMessage(const MSG& message) {
  if (HandleTab(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace platform::win32
