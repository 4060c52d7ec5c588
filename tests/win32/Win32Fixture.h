// Real windows of the win32 backend under test: a form built fresh for each
// test, released (with its windows) afterwards.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "platform/Controls.h"
#include "platform/win32/Native.h"

using platform::Control;
using platform::ControlKind;

class Win32Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::InitPlatform(); }

  void SetUp() override {
    form_ = std::make_unique<Control>(ControlKind::Form, nullptr, 0);
    form_->SetText("Backend test");
    form_->SetBounds(20, 20, 400, 300);
  }
  void TearDown() override { form_.reset(); }

  Control& Form() { return *form_; }
  HWND FormWindow() { return platform::win32::WindowOf(form_.get()); }
  // Children of the form are found the way the test driver finds them.
  static HWND Child(HWND parent, int id) { return GetDlgItem(parent, id); }

  Control* AddAt(Control& parent, ControlKind kind, int id, int left, int top, int width, int height) {
    Control* child = parent.Add(kind, id);
    child->SetBounds(left, top, width, height);
    return child;
  }

  void CreateAndShow() {
    platform::CreateWindows(*form_);
    ShowWindow(FormWindow(), SW_SHOW);
    UpdateWindow(FormWindow());
  }

 private:
  std::unique_ptr<Control> form_;
};

// The client area of `hwnd` as the window paints it (WM_PRINTCLIENT into an
// off-screen image), read pixel by pixel.
class Printed {
 public:
  explicit Printed(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    image_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, image_);
    SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
  }
  ~Printed() {
    SelectObject(dc_, old_);
    DeleteObject(image_);
    DeleteDC(dc_);
  }
  uint32_t At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP image_;
  HGDIOBJ old_;
};
