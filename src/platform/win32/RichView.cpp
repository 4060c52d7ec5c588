// Read-only rich-text view over RichEdit 2.0 (riched20.dll, loaded by
// InitPlatform): loads RTF, appends plain text, detects web links and reports
// a left or right button press on one.
#include "platform/win32/Native.h"  // first: brings windows.h, which the headers below need

#include <richedit.h>

#include <climits>

#include "platform/Text.h"
#include "platform/win32/Drawing.h"

namespace platform::win32 {

namespace {

// Links are handed over with at most this many characters.
constexpr LONG kMaxLinkLength = 1023;

struct StreamSource {
  const std::string* text;
  size_t position;
};

DWORD CALLBACK ReadSource(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* source = reinterpret_cast<StreamSource*>(cookie);
  size_t left = source->text->size() - source->position;
  size_t count = left < static_cast<size_t>(wanted) ? left : static_cast<size_t>(wanted);
  source->text->copy(reinterpret_cast<char*>(buffer), count, source->position);
  source->position += count;
  *given = static_cast<LONG>(count);
  return 0;
}

class RichView : public Native {
 public:
  using Native::Native;

  void Create(HWND parent) override {
    DWORD style = CommonStyle() | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_NOHIDESEL | ES_WANTRETURN;
    // An ANSI view: the info text is rich text in the archive's code page,
    // and its links come back in that code page.
    CreateSystem(L"RichEdit20A", style, BorderExStyle(), parent);
    if (hwnd_ == nullptr) return;
    ApplyColors();
    SendMessageA(hwnd_, EM_AUTOURLDETECT, TRUE, 0);
    SendMessageA(hwnd_, EM_SETEVENTMASK, 0, ENM_LINK);
  }

  void LoadRichText(const std::string& rtf, bool replaceAll) override {
    if (hwnd_ == nullptr) return;
    StreamSource source = {&rtf, 0};
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&source), 0, &ReadSource};
    WPARAM format = SF_RTF | (replaceAll ? 0 : SFF_SELECTION);
    SendMessageA(hwnd_, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
  }

  void AppendPlainText(const std::string& text) override {
    if (hwnd_ == nullptr) return;
    SetCaret(INT_MAX);  // the view puts a position past the end at the end
    SendMessageA(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  }

  void SetCaret(int position) override {
    if (hwnd_ == nullptr) return;
    CHARRANGE range = {position, position};
    SendMessageA(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SendMessageA(hwnd_, EM_SCROLLCARET, 0, 0);
  }

 protected:
  void ApplyColors() override {
    SendMessageA(hwnd_, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ResolveColor(control_.Color())));
  }

  // The document's own fonts stay; a control font would replace them all.
  void ApplyFont() override { Invalidate(); }

  void ApplyStyle() override {
    ApplyBorder();
    Native::ApplyStyle();
  }

  bool Reflected(UINT message, WPARAM, LPARAM lParam, LRESULT* result) override {
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != EN_LINK) return false;
    const auto* link = reinterpret_cast<const ENLINK*>(lParam);
    *result = 0;
    if (link->msg != WM_LBUTTONDOWN && link->msg != WM_RBUTTONDOWN) return true;
    // A longer link is not cut to size: the cut address would lead elsewhere.
    if (link->chrg.cpMax - link->chrg.cpMin > kMaxLinkLength || link->chrg.cpMax <= link->chrg.cpMin) return true;
    char text[kMaxLinkLength + 1] = {};
    TEXTRANGEA range = {link->chrg, text};
    SendMessageA(hwnd_, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    if (control_.OnLinkClick) {
      std::function<void(const std::string&)> handler = control_.OnLinkClick;
      handler(platform::ArchiveTextToUtf8(text));
    }
    return true;
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Insert would switch the view to overwrite mode.
    if (message == WM_KEYDOWN && wParam == VK_INSERT) return 0;
    return Native::Handle(message, wParam, lParam);
  }
};

}  // namespace

std::unique_ptr<Native> NewRichView(Control& control) { return std::make_unique<RichView>(control); }

}  // namespace platform::win32
