// The stub users get is the 32-bit build. Its header is checked on every
// machine, also where the kernel refuses 32-bit programs and the wine32 run of
// this suite cannot drive it: a PE32 program for x86 that opens no console.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "wine/WineHost.h"

namespace wine {
namespace {

uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
  return value;
}

TEST(StubHeader, Win32StubIsA32BitGuiProgram) {
  const std::string path = Win32Build() + "/ombrix.exe";
  ASSERT_TRUE(std::filesystem::exists(path)) << "no " << path << ": build the win32 preset first";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(bytes.size(), 0x40u);
  ASSERT_EQ(Little(bytes, 0, 2), 0x5A4Du) << "no MZ header";
  const size_t pe = Little(bytes, 0x3C, 4);
  ASSERT_EQ(Little(bytes, pe, 4), 0x00004550u) << "no PE signature";
  EXPECT_EQ(Little(bytes, pe + 4, 2), 0x14Cu) << "machine is not i386";
  const size_t optional = pe + 24;
  EXPECT_EQ(Little(bytes, optional, 2), 0x10Bu) << "optional header is not PE32";
  EXPECT_EQ(Little(bytes, optional + 68, 2), 2u) << "subsystem is not the Windows GUI";
}

}  // namespace
}  // namespace wine
