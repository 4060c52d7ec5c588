// The usage texts: the whole contract for "dad --help" and a usage error
// without a command, one command's lines and options for "dad COMMAND --help".
#pragma once

#include <optional>
#include <string>

#include "dad/cli/CommandLine.h"
#include "ombrix/Version.h"

namespace dad {

std::string Usage(std::optional<Command> command);

constexpr const char* kVersion = OMBRIX_VERSION;

}  // namespace dad
