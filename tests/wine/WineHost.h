// What the wine suite needs from the host: the built Windows programs, a
// display, a prepared Wine prefix, and a way to run commands.
//
// One suite, run once per stub: OMBRIX_WINE_ARCH=win64 (the default) drives
// the 64-bit twin under wine64, win32 the 32-bit stub users get, under the
// 32-bit Wine in a 32-bit prefix, with a 32-bit driver.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wine {

// The folders the suite was configured with.
std::string SourceDir();
std::string Win64Build();       // the 64-bit stub and its driver
std::string Win32Build();       // the 32-bit stub
std::string Win32TestsBuild();  // the 32-bit driver
std::string ScreenshotDir();

// "win64" or "win32": which stub this run drives.
std::string StubArch();
// The stub every archive of the suite is written after, and the driver that
// works it; both of the architecture of this run.
std::string StubPath();
std::string DriverPath();
// dad.exe of the architecture of this run, built beside the stub, which it
// takes by default.
std::string DadExePath();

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

// Sets LANG, alone of the locale's variables, for the programs started while
// it lives, which gives their Windows its ANSI code page; puts them back as
// they were when it goes.
class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& locale);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace wine
