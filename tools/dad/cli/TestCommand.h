// dad test: decrypts and inflates every entry without writing anything.
// Returns the exit status and prints its own errors (naming the file and the reason).
#pragma once

#include "dad/cli/CommandLine.h"
#include "dad/host/Console.h"

namespace dad {

int RunTest(const Invocation& invocation, Console& console);

}  // namespace dad
