// dad.exe of this run (DadExePath) run to its end under the run's Wine, as a
// user would start it from a console in a folder, and Linux dad run
// in-process the same way, so that a test can set the two side by side.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wine {

struct DadOutcome {
  int status = -1;  // -1: the program could not be run; -N: signal N ended it
  std::string out, err;
};

// Runs dad.exe with `args` (UTF-8, as typed) in the host folder `folder`,
// with OMBRIX_STUB set to `stubVariable` or unset, under `locale` (LC_ALL),
// which gives the Windows of the run its ANSI code page. Wine hands the
// arguments over in UTF-16, read from that UTF-8 locale. `meanwhile` is
// called with the process's id once it runs (Wine runs the program in that
// process: a signal to it reaches the program the Wine way).
DadOutcome RunDadExe(const std::vector<std::string>& args, const std::string& folder,
                     const std::optional<std::string>& stubVariable = std::nullopt,
                     const std::string& locale = "C.UTF-8", const std::function<void(pid_t)>& meanwhile = nullptr);

// Linux dad in-process in `folder`, without a terminal; `defaultStub` stands
// for OMBRIX_STUB or the installed stub.
DadOutcome RunLinuxDad(const std::vector<std::string>& args, const std::string& folder,
                       const std::string& defaultStub = "");

}  // namespace wine
