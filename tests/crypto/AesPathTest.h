// A fixture that runs each test once per AES path. The hardware run is skipped
// on a CPU without AES-NI; the default path is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include "crypto/Aes.h"

class AesPathTest : public ::testing::TestWithParam<AesPath> {
 protected:
  void SetUp() override {
    if (GetParam() == AesPath::Hardware && !HardwareAesAvailable()) {
      GTEST_SKIP() << "the CPU has no AES-NI";
    }
    SetAesPath(GetParam());
    // Otherwise both runs would quietly test the same path.
    ASSERT_EQ(ActiveAesPath(), GetParam());
  }
  void TearDown() override { SetAesPath(AesPath::Hardware); }
};

inline const char* AesPathText(AesPath path) { return path == AesPath::Hardware ? "Hardware" : "Table"; }
inline std::string AesPathName(const ::testing::TestParamInfo<AesPath>& info) { return AesPathText(info.param); }
// How gtest prints the parameter of a failing test.
inline void PrintTo(AesPath path, std::ostream* out) { *out << AesPathText(path); }
