// The headless system layer's own interface: how Windows paths map onto the host.
#pragma once

#include <string>

namespace platform::headless {

// Host path for a Windows path, the way Wine maps it (Z:\ is /).
std::string HostPath(const std::string& windowsPath);
// Windows path ("Z:\...") for an absolute or relative host path.
std::string WindowsPath(const std::string& hostPath);

}  // namespace platform::headless
