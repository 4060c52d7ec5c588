// What the wine suite needs from the host: the built Windows programs, a
// display, a prepared Wine prefix, and a way to run commands.
#pragma once

#include <string>
#include <vector>

namespace wine {

// The folders the suite was configured with.
std::string SourceDir();
std::string Win64Build();  // holds ombrix.exe and wine_driver.exe
std::string Win32Build();
std::string ScreenshotDir();

// Prepares the host once, on first use: a display (Xvfb when DISPLAY is unset)
// and the Wine prefix. Empty when ready, else why the suite cannot run here.
const std::string& WhyNotReady();
// The X display the programs appear on, e.g. ":91".
std::string Display();

// The path Wine gives a host path (Z: is the host's root), and back: C: is
// the prefix's drive_c.
std::string WindowsPath(const std::string& hostPath);
std::string HostPath(const std::string& windowsPath);

// Runs a program to its end; its exit status, or -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv);

}  // namespace wine
