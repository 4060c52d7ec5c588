// dad list: every entry's sizes, method, run mark and stored name.
// Returns the exit status and prints its own errors (naming the file and the reason).
#pragma once

#include "dad/cli/CommandLine.h"
#include "dad/host/Console.h"

namespace dad {

int RunList(const Invocation& invocation, Console& console);

}  // namespace dad
