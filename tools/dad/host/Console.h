// Where dad talks to and what it may ask of the terminal, and the exit
// statuses it ends with: what every command is handed and returns.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace dad {

// The exit statuses other tools rely on.
enum ExitStatus {
  kExitOk = 0,
  kExitEntriesFailed = 1,  // some entries failed; the rest were done
  kExitUsage = 2,          // usage error, or an input file that cannot be read
  kExitNotArchive = 3,     // no archive, or a damaged trailer or entry table
  kExitWrongPassword = 4,
};

// Where dad talks to, and what it may ask of the terminal.
struct Console {
  std::ostream& out;
  std::ostream& err;
  // Draw the progress bar on `err` (it is a terminal).
  bool showProgress = false;
  // Reads a line from the terminal without echo; nothing when there is no
  // terminal to ask on.
  std::function<std::optional<std::string>(const std::string& prompt)> askPassword;
  // The default stub: OMBRIX_STUB, else the one installed beside dad.
  std::string defaultStub;
  // dad is the program itself, not run inside another: extract and test
  // take SIGINT, SIGTERM and SIGHUP once the walk begins (dad/host/Interruption.h).
  bool catchInterruptions = false;
};

}  // namespace dad
