// The stub users get is the 32-bit build. Its header is checked on every
// machine, also where the kernel refuses 32-bit programs and the wine32 run of
// this suite cannot drive it: a PE32 program for x86 that opens no console.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The value of one string of the version record: the key in UTF-16 with its
// terminating zero, the padding to the next 32-bit boundary, then the value.
std::string VersionString(const std::vector<uint8_t>& bytes, const std::string& key) {
  std::vector<uint8_t> pattern;
  for (char c : key) pattern.insert(pattern.end(), {static_cast<uint8_t>(c), 0});
  pattern.insert(pattern.end(), {0, 0});
  auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  if (found == bytes.end()) return "(no " + key + ")";
  size_t at = static_cast<size_t>(found - bytes.begin()) + pattern.size();
  while (at + 1 < bytes.size() && bytes[at] == 0 && bytes[at + 1] == 0) at += 2;
  std::string value;
  for (; at + 1 < bytes.size() && (bytes[at] || bytes[at + 1]); at += 2) {
    value += bytes[at + 1] ? '?' : static_cast<char>(bytes[at]);
  }
  return value;
}

TEST(StubHeader, Win32StubIsA32BitGuiProgram) {
  const std::string path = Win32Build() + "/ombrix.exe";
  ASSERT_TRUE(std::filesystem::exists(path)) << "no " << path << ": build the win32 preset first";
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 0x40u);
  ASSERT_EQ(Little(bytes, 0, 2), 0x5A4Du) << "no MZ header";
  const size_t pe = Little(bytes, 0x3C, 4);
  ASSERT_EQ(Little(bytes, pe, 4), 0x00004550u) << "no PE signature";
  EXPECT_EQ(Little(bytes, pe + 4, 2), 0x14Cu) << "machine is not i386";
  const size_t optional = pe + 24;
  EXPECT_EQ(Little(bytes, optional, 2), 0x10Bu) << "optional header is not PE32";
  EXPECT_EQ(Little(bytes, optional + 68, 2), 2u) << "subsystem is not the Windows GUI";
}

// What Windows shows in the properties of a package and of dad.exe.
// OMBRIX_EXPECTED_VERSION is project()'s number handed to this suite by CMake,
// apart from the header the resource scripts read, so a number left behind in
// any of the four programs fails here.
TEST(StubHeader, EveryWindowsProgramCarriesTheProjectVersion) {
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(OMBRIX_EXPECTED_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  const uint8_t fixedSignature[] = {0xBD, 0x04, 0xEF, 0xFE};
  std::vector<std::string> paths;
  for (const std::string& build : {Win32Build(), Win64Build()}) {
    paths.push_back(build + "/ombrix.exe");
    paths.push_back(build + "/dad.exe");
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::exists(path)) << "no " << path << ": build the win32 and win64 presets first";
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(VersionString(bytes, "ProductName"), "Ombrix");
    EXPECT_EQ(VersionString(bytes, "OriginalFilename"), std::filesystem::path(path).filename().string());
    EXPECT_EQ(VersionString(bytes, "ProductVersion"), OMBRIX_EXPECTED_VERSION);
    EXPECT_EQ(VersionString(bytes, "FileVersion"), OMBRIX_EXPECTED_VERSION);
    auto fixed = std::search(bytes.begin(), bytes.end(), std::begin(fixedSignature), std::end(fixedSignature));
    ASSERT_NE(fixed, bytes.end()) << "no fixed version words";
    const size_t at = static_cast<size_t>(fixed - bytes.begin());
    EXPECT_EQ(Little(bytes, at + 8, 4), major << 16 | minor) << "file version, high word";
    EXPECT_EQ(Little(bytes, at + 12, 4), patch << 16) << "file version, low word";
    EXPECT_EQ(Little(bytes, at + 16, 4), major << 16 | minor) << "product version, high word";
    EXPECT_EQ(Little(bytes, at + 20, 4), patch << 16) << "product version, low word";
  }
}

}  // namespace
}  // namespace wine
