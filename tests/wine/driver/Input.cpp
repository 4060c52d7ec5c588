// Keyboard and mouse input as a person gives it: real input events go through
// the target's message loop, so its dialog navigation and key-up handlers run.
#include <sstream>

#include "Driver.h"

namespace driver {
namespace {

WORD KeyCode(const std::string& name) {
  if (name == "tab") return VK_TAB;
  if (name == "enter") return VK_RETURN;
  if (name == "shift") return VK_SHIFT;
  if (name == "space") return VK_SPACE;
  if (name == "escape") return VK_ESCAPE;
  return 0;
}

INPUT KeyEvent(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT MouseEvent(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}

// The foreground moves at once; the window's thread is told of it by a
// message, which the input that follows queues behind.
void BringToFront(HWND window) {
  SetForegroundWindow(window);
  PollFor(kHangMs, [&] { return GetForegroundWindow() == window; });
}

}  // namespace

// `keys` is one chord such as "tab", "shift+tab" or "enter": every key goes
// down in order and comes up in reverse order.
bool PressKeys(const Target& target, const std::string& keys, KeyPhase phase) {
  std::vector<WORD> codes;
  std::stringstream parts(keys);
  for (std::string name; std::getline(parts, name, '+');) {
    const WORD code = KeyCode(name);
    if (!code) return false;
    codes.push_back(code);
  }
  if (codes.empty() || !target.main) return false;
  BringToFront(target.main);
  std::vector<INPUT> events;
  if (phase != KeyPhase::Up)
    for (WORD code : codes) events.push_back(KeyEvent(code, false));
  if (phase != KeyPhase::Down)
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) events.push_back(KeyEvent(*code, true));
  return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT)) == events.size();
}

bool TypeKeys(const Target& target, const std::string& text) {
  if (!target.main) return false;
  BringToFront(target.main);
  std::vector<INPUT> events;
  for (unsigned char c : text) {
    const SHORT scan = VkKeyScanA(static_cast<CHAR>(c));
    if (scan == -1) return false;
    const WORD key = LOBYTE(scan);
    const bool shifted = (HIBYTE(scan) & 1) != 0;
    if (shifted) events.push_back(KeyEvent(VK_SHIFT, false));
    events.push_back(KeyEvent(key, false));
    events.push_back(KeyEvent(key, true));
    if (shifted) events.push_back(KeyEvent(VK_SHIFT, true));
  }
  return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT)) == events.size();
}

namespace {

bool ClickOnScreen(HWND control, POINT screen) {
  BringToFront(GetAncestor(control, GA_ROOT));
  SetCursorPos(screen.x, screen.y);
  PollFor(kHangMs, [&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
  });
  INPUT events[] = {MouseEvent(MOUSEEVENTF_LEFTDOWN), MouseEvent(MOUSEEVENTF_LEFTUP)};
  return SendInput(2, events, sizeof(INPUT)) == 2;
}

}  // namespace

bool ClickAt(HWND control) {
  RECT rect{};
  if (!GetWindowRect(control, &rect)) return false;
  return ClickOnScreen(control, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool ClickAtPoint(HWND control, POINT client) {
  return ClientToScreen(control, &client) && ClickOnScreen(control, client);
}

// Characters go straight to the edit box, so they land there whatever has the
// focus; CP1252 bytes pass as they are.
void TypeText(HWND edit, const std::string& text) {
  if (unicodeTexts) {
    for (wchar_t c : Wide(text)) PostMessageW(edit, WM_CHAR, c, 1);
    return;
  }
  for (unsigned char c : text) PostMessageA(edit, WM_CHAR, c, 1);
}

}  // namespace driver
