// The Windows user services the program asks for: boxes, beeps, the folder chooser.
#include "platform/win32/Native.h"  // first: brings windows.h, which the headers below need

#include <shlobj.h>

namespace platform {

namespace {

HWND OwnerWindow(Control* owner) { return owner != nullptr ? win32::WindowOf(&owner->Root()) : nullptr; }

}  // namespace

int ShowMessageBox(Control* owner, const std::string& text, const std::string& caption, uint32_t type) {
  // The box waits for the user, who is to see the window as it stands.
  win32::Native::ShowHeldChanges(true);
  return MessageBoxW(OwnerWindow(owner), win32::Wide(text).c_str(), win32::Wide(caption).c_str(), type);
}

void Beep(uint32_t type) { MessageBeep(type); }

bool BrowseForFolder(const FolderChooser& chooser, std::string* path) {
  const std::wstring title = win32::Wide(chooser.title);
  BROWSEINFOW info = {};
  info.hwndOwner = OwnerWindow(chooser.owner);
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST folder = SHBrowseForFolderW(&info);
  if (folder == nullptr) return false;
  wchar_t chosen[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListW(folder, chosen) && chosen[0] != L'\0';
  CoTaskMemFree(folder);
  if (ok) *path = win32::Utf8(chosen);
  return ok;
}

}  // namespace platform
