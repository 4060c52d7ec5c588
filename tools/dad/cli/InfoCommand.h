// dad info: what the trailer says (mode, language, colours, blocks, texts, entry count), no password needed.
// Returns the exit status and prints its own errors (naming the file and the reason).
#pragma once

#include "dad/cli/CommandLine.h"
#include "dad/host/Console.h"

namespace dad {

int RunInfo(const Invocation& invocation, Console& console);

}  // namespace dad
