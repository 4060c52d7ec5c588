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
  return MessageBoxA(OwnerWindow(owner), text.c_str(), caption.c_str(), type);
}

void Beep(uint32_t type) { MessageBeep(type); }

bool BrowseForFolder(const FolderChooser& chooser, std::string* path) {
  BROWSEINFOA info = {};
  info.hwndOwner = OwnerWindow(chooser.owner);
  info.lpszTitle = chooser.title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST folder = SHBrowseForFolderA(&info);
  if (folder == nullptr) return false;
  char chosen[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListA(folder, chosen) && chosen[0] != '\0';
  CoTaskMemFree(folder);
  if (ok) *path = chosen;
  return ok;
}

}  // namespace platform
