// One run of wine_driver under Wine (scripts/wine-run), asked one command at a time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "wine/driver/Escapes.h"

namespace wine {

// Texts given as command arguments are escaped the driver's way.
using driver::Escape;

class DriverSession {
 public:
  DriverSession();
  // Ends the driver, which ends the program it started.
  ~DriverSession();
  DriverSession(const DriverSession&) = delete;
  DriverSession& operator=(const DriverSession&) = delete;

  // Sends one command (see driver/main.cpp) and gives the reply's value with
  // its escapes decoded: "" for a bare "ok", "error: why" for a failure, so
  // that a comparison that fails shows the reason.
  std::string Ask(const std::string& command);

 private:
  std::string ReadLine();

  pid_t pid_ = 0;
  int toDriver_ = -1, fromDriver_ = -1;
  std::string pending_;
};

// "a b c d" -> the numbers, for replies such as rect.
std::vector<long> Numbers(const std::string& reply);

}  // namespace wine
