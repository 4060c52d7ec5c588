#include "wine/WineHost.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace wine {
namespace {

constexpr const char* kWine = "/usr/lib/wine/wine64";
constexpr const char* kWineServer = "/usr/lib/wine/wineserver";

pid_t Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}

bool OnPath(const std::string& program) {
  return RunProgram({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

bool FileHolds(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), {}};
  return content.find(text) != std::string::npos;
}

std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  return prefix ? prefix : SourceDir() + "/build/wine-prefix";
}

// Starts and stops what the suite brought up itself.
class Host : public ::testing::Environment {
 public:
  const std::string& Prepare() {
    if (!prepared_) {
      prepared_ = true;
      whyNot_ = Check();
      if (whyNot_.empty()) whyNot_ = StartDisplay();
      if (whyNot_.empty()) whyNot_ = PreparePrefix();
    }
    return whyNot_;
  }

  std::string Display() const { return display_; }

  void TearDown() override {
    if (xvfb_ <= 0) return;
    // The prefix's windows were on this display: end its programs with it.
    RunProgram({kWineServer, "-k"});
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = 0;
  }

 private:
  static std::string Check() {
    for (const std::string name : {"ombrix.exe", "wine_driver.exe"})
      if (!fs::exists(Win64Build() + "/" + name))
        return "no " + Win64Build() + "/" + name + ": build the win64 preset first";
    if (!fs::exists(kWine)) return std::string("no ") + kWine + ": install wine64";
    if (!std::getenv("DISPLAY") && !OnPath("Xvfb")) return "no DISPLAY and no Xvfb: install xvfb";
    return "";
  }

  std::string StartDisplay() {
    if (const char* display = std::getenv("DISPLAY")) {
      display_ = display;
      return "";
    }
    for (int number = 90; number < 140; ++number) {
      if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      const std::string display = ":" + std::to_string(number);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      xvfb_ = Spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
      if (xvfb_ <= 0) return "Xvfb did not start";
      for (int wait = 0; wait < 100 && !fs::exists(socket); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!fs::exists(socket) || waitpid(xvfb_, nullptr, WNOHANG) != 0) {
        xvfb_ = 0;
        continue;  // another server took the number first
      }
      display_ = display;
      setenv("DISPLAY", display.c_str(), 1);
      return "";
    }
    return "no free X display number";
  }

  static std::string PreparePrefix() {
    const std::string prefix = WinePrefix();
    setenv("WINEPREFIX", prefix.c_str(), 1);
    if (!fs::exists(prefix + "/system.reg")) {
      // No network here: keep wineboot from offering to download Mono and Gecko.
      setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
      const int status = RunProgram({SourceDir() + "/scripts/wine-run", "wineboot", "--init"});
      unsetenv("WINEDLLOVERRIDES");
      if (status != 0) return "wineboot --init failed in " + prefix;
    }
    // There is no window manager: Wine is to draw the frames itself (so that
    // screenshots show the title bar) and not wait for a manager to take a
    // closing window away, which costs two seconds a window.
    if (!FileHolds(prefix + "/user.reg", "\"Managed\"=\"N\""))
      RunProgram({SourceDir() + "/scripts/wine-run", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v",
                  "Managed", "/d", "N", "/f"});
    // One server for the whole suite, so that each test does not pay its start.
    RunProgram({kWineServer, "-p30"});
    return "";
  }

  bool prepared_ = false;
  std::string whyNot_;
  std::string display_;
  pid_t xvfb_ = 0;
};

Host* const host = static_cast<Host*>(::testing::AddGlobalTestEnvironment(new Host));

}  // namespace

std::string SourceDir() { return OMBRIX_SOURCE_DIR; }
std::string Win64Build() { return OMBRIX_WIN64_BUILD; }
std::string Win32Build() { return OMBRIX_WIN32_BUILD; }
std::string ScreenshotDir() { return OMBRIX_SCREENSHOT_DIR; }

const std::string& WhyNotReady() { return host->Prepare(); }
std::string Display() { return host->Display(); }

std::string WindowsPath(const std::string& hostPath) {
  std::string path = "Z:" + fs::absolute(hostPath).lexically_normal().string();
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

int RunProgram(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace wine
