// A freshly built main window over a clean headless record, released after
// each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "ui/MainWindow.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Rebuild(); }
  // A new window over a clean record, for tests that go through cases.
  void Rebuild() {
    platform::headless::Reset();
    form_ = &BuildMainWindow();
  }
  void TearDown() override { ReleaseMainWindow(); }

  TMainForm& Form() { return *form_; }
  static platform::headless::Record& Recorded() { return platform::headless::Recorded(); }

 private:
  TMainForm* form_ = nullptr;
};
