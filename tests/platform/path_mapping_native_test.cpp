// Windows paths onto host paths, both UTF-8, the way Wine maps them.
#include <gtest/gtest.h>

#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"

namespace {

using platform::headless::HostPath;
using platform::headless::WindowsPath;

// Drive Z and drive-less paths map onto the host tree with backslashes turned into slashes, other
// drive letters land under a path that cannot exist, and UTF-8 bytes pass through unchanged.
TEST(PathMapping, MapsDrivesAndSlashes) {
  const struct {
    const char* windows;
    const char* host;
  } cases[] = {
      {"Z:\\tmp\\a.txt", "/tmp/a.txt"},
      {"z:", "/"},
      {"\\tmp", "/tmp"},
      {"sub\\a", "sub/a"},
      {"C:\\a", "/dev/null/drive-C/a"},
      {"Z:\\tmp\\\xC3\x9C"
       "bung\\\xE4\xB8\xAD",
       "/tmp/\xC3\x9C"
       "bung/\xE4\xB8\xAD"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.windows), c.host) << c.windows;
}

TEST(PathMapping, HostPathsComeBackUnchanged) {
  for (const char* host : {"/tmp/plain",
                           "/tmp/\xC3\x9C"
                           "bung",
                           "/tmp/\xE6\x97\xA5\xE6\x9C\xAC"}) {
    // A host path must survive the round trip through its Windows form.
    EXPECT_EQ(HostPath(WindowsPath(host)), host) << host;
  }
  // WindowsPath prefixes the drive Z and turns slashes into backslashes, leaving the UTF-8 bytes
  // as they are.
  EXPECT_EQ(WindowsPath("/tmp/\xC3\x9C"), "Z:\\tmp\\\xC3\x9C");
}

}  // namespace
