// dad pack: makes an archive from files and folders, appended to a copy of the stub.
// Returns the exit status and prints its own errors (naming the file and the reason).
#pragma once

#include "dad/cli/CommandLine.h"
#include "dad/host/Console.h"

namespace dad {

int RunPack(const Invocation& invocation, Console& console);

}  // namespace dad
