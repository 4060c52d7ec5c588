#include "wine/WineHost.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "wine/DriverSession.h"

extern char** environ;

namespace fs = std::filesystem;

namespace wine {
namespace {

constexpr const char* kWineServer = "/usr/lib/wine/wineserver";

// The loader scripts/wine-run starts for this run's architecture.
std::string WineLoader() { return StubArch() == "win32" ? "/usr/lib/wine/wine" : "/usr/lib/wine/wine64"; }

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

void AddRegistryValue(const std::string& key, const std::vector<std::string>& value) {
  std::vector<std::string> command = {SourceDir() + "/scripts/wine-run", "reg", "add", key};
  command.insert(command.end(), value.begin(), value.end());
  command.push_back("/f");
  RunProgram(command);
}

// As scripts/wine-run chooses it.
std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix) return prefix;
  return SourceDir() + (StubArch() == "win32" ? "/build/wine-prefix-win32" : "/build/wine-prefix");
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
      if (whyNot_.empty()) whyNot_ = KeepDesktop();
    }
    return whyNot_;
  }

  std::string Display() const { return display_; }

  void TearDown() override {
    desktopKeeper_.reset();
    if (xvfb_ <= 0) return;
    // The prefix's windows were on this display: end its programs with it.
    RunProgram({kWineServer, "-k"});
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = 0;
  }

 private:
  // What is missing for this run, named; the suite fails with it rather than
  // pass by skipping.
  static std::string Check() {
    const std::string arch = StubArch();
    if (arch != "win64" && arch != "win32") return "OMBRIX_WINE_ARCH is win64 or win32, not " + arch;
    if (!fs::exists(StubPath())) return "no stub " + StubPath() + ": build the " + arch + " preset first";
    if (!fs::exists(DriverPath()))
      return "no driver " + DriverPath() + ": build the " + std::string(arch == "win32" ? "win32-tests" : "win64") +
             " preset first";
    if (!fs::exists(DadExePath())) return "no dad.exe " + DadExePath() + ": build the " + arch + " preset first";
    if (!fs::exists(WineLoader()))
      return "no " + WineLoader() + ": install " + (arch == "win32" ? "wine32 (i386)" : "wine64") +
             " (scripts/install-deps)";
    if (!std::getenv("DISPLAY") && !OnPath("Xvfb")) return "no DISPLAY and no Xvfb: install xvfb";
    return "";
  }

  // A private Xvfb; it picks a free display number and writes it to fd 3.
  std::string StartDisplay() {
    if (const char* display = std::getenv("DISPLAY")) {
      display_ = display;
      return "";
    }
    int number[2];
    if (pipe2(number, O_CLOEXEC) != 0) return "no pipe for Xvfb";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, number[1], 3);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    if (posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) xvfb_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(number[1]);
    std::string digits;
    pollfd ready{number[0], POLLIN, 0};
    for (char c; poll(&ready, 1, 10000) > 0 && read(number[0], &c, 1) == 1 && c != '\n';) digits += c;
    close(number[0]);
    if (xvfb_ <= 0 || digits.empty()) return "Xvfb did not start";
    display_ = ":" + digits;
    setenv("DISPLAY", display_.c_str(), 1);
    return "";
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
      AddRegistryValue("HKCU\\Software\\Wine\\X11 Driver", {"/v", "Managed", "/d", "N"});
    // Windows opens .txt files with Notepad; a fresh prefix knows no program
    // for them, and the completion actions open text files.
    if (!FileHolds(prefix + "/system.reg", "[Software\\\\Classes\\\\.txt]"))
      AddRegistryValue("HKCR\\.txt", {"/ve", "/d", "txtfile"});
    // One server for the whole suite, so that each test does not pay its start
    // and no program starts while an idle server is ending. A server that is
    // still running (set-up above, an earlier run) keeps its own short
    // persistence, and a second one does not start (status 2): it is waited
    // for to end first.
    if (RunProgram({kWineServer, "-p30"}) == 2) {
      RunProgram({kWineServer, "-w"});
      if (RunProgram({kWineServer, "-p30"}) != 0) return "the suite's wineserver did not start in " + prefix;
    }
    return "";
  }

  // Wine's desktop process ends about a second after the last program on
  // its desktop has gone, and the next program to start brings up a new one
  // as its own child. Between two tests, or on a loaded machine, that made
  // the desktop come and go under the programs of the tests, and show up
  // among a program's children. One driver, started first and kept for the
  // whole run, starts it and keeps it.
  std::string KeepDesktop() {
    desktopKeeper_ = std::make_unique<DriverSession>();
    const std::string reply = desktopKeeper_->Ask("desktop");
    return reply.empty() ? "" : "Wine's desktop did not start: " + reply;
  }

  std::unique_ptr<DriverSession> desktopKeeper_;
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
std::string Win32TestsBuild() { return OMBRIX_WIN32_TESTS_BUILD; }

std::string StubArch() {
  const char* arch = std::getenv("OMBRIX_WINE_ARCH");
  return arch != nullptr && *arch != 0 ? arch : "win64";
}

std::string StubPath() { return (StubArch() == "win32" ? Win32Build() : Win64Build()) + "/ombrix.exe"; }
std::string DriverPath() { return (StubArch() == "win32" ? Win32TestsBuild() : Win64Build()) + "/wine_driver.exe"; }
std::string DadExePath() { return (StubArch() == "win32" ? Win32Build() : Win64Build()) + "/dad.exe"; }
std::string ScreenshotDir() { return OMBRIX_SCREENSHOT_DIR; }

const std::string& WhyNotReady() { return host->Prepare(); }
std::string Display() { return host->Display(); }

std::string WindowsPath(const std::string& hostPath) {
  std::string path = "Z:" + fs::absolute(hostPath).lexically_normal().string();
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string HostPath(const std::string& windowsPath) {
  std::string path = windowsPath.substr(2);
  for (char& c : path)
    if (c == '\\') c = '/';
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(windowsPath.at(0))));
  return drive == 'Z' ? path : WinePrefix() + "/drive_" + static_cast<char>(std::tolower(drive)) + path;
}

ScopedLocale::ScopedLocale(const std::string& locale) {
  for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE"}) {
    if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
    unsetenv(name);
  }
  setenv("LANG", locale.c_str(), 1);
}

ScopedLocale::~ScopedLocale() {
  unsetenv("LANG");
  for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
}

int RunProgram(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace wine
