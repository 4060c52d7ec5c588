// A fixture that runs each test once per SHA-256 path. The hardware run is
// skipped on a CPU without the SHA extensions; the default path is restored
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include "crypto/Sha256Hardware.h"

class Sha256PathTest : public ::testing::TestWithParam<Sha256Path> {
 protected:
  void SetUp() override {
    if (GetParam() == Sha256Path::Hardware && !CpuHasShaNi()) {
      GTEST_SKIP() << "the CPU has no SHA extensions (CPUID leaf 7 EBX bit 29, with SSSE3 and SSE4.1)";
    }
    SetSha256Path(GetParam());
    // Otherwise both runs would quietly test the same path.
    ASSERT_EQ(ActiveSha256Path(), GetParam());
  }
  void TearDown() override { SetSha256Path(Sha256Path::Hardware); }
};

inline const char* Sha256PathText(Sha256Path path) { return path == Sha256Path::Hardware ? "Hardware" : "Plain"; }
inline std::string Sha256PathName(const ::testing::TestParamInfo<Sha256Path>& info) {
  return Sha256PathText(info.param);
}
// How gtest prints the parameter of a failing test.
inline void PrintTo(Sha256Path path, std::ostream* out) { *out << Sha256PathText(path); }
