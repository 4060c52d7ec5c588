// Windows paths (CP1252) onto host paths (UTF-8), the way Wine maps them.
#include <gtest/gtest.h>

#include "platform/headless/Headless.h"

namespace {

using platform::headless::HostPath;
using platform::headless::WindowsPath;

TEST(PathMapping, MapsDrivesSlashesAndCodePages) {
  const struct {
    const char* windows;
    const char* host;
  } cases[] = {
      {"Z:\\tmp\\a.txt", "/tmp/a.txt"},
      {"z:", "/"},
      {"\\tmp", "/tmp"},
      {"sub\\a", "sub/a"},
      {"C:\\a", "/nonexistent-drive-C/a"},
      {"Z:\\tmp\\\xDC" "bung\\gr\xF6\xDF" "e \x80.txt", "/tmp/\xC3\x9C" "bung/gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC.txt"},
      // CP1252 text that happens to be well-formed UTF-8 is still CP1252.
      {"Z:\\\xC3\x9C", "/\xC3\x83\xC5\x93"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.windows), c.host) << c.windows;
}

TEST(PathMapping, HostPathsComeBackUnchanged) {
  for (const char* host : {"/tmp/plain", "/tmp/\xC3\x9C" "bung", "/tmp/\xE6\x97\xA5\xE6\x9C\xAC"}) {
    EXPECT_EQ(HostPath(WindowsPath(host)), host) << host;
  }
  EXPECT_EQ(WindowsPath("/tmp/\xC3\x9C"), "Z:\\tmp\\\xDC");
}

}  // namespace
