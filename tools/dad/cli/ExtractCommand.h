// dad extract: the extractor's own walk writes every entry under a folder.
// Returns the exit status and prints its own errors (naming the file and the reason).
#pragma once

#include "dad/cli/CommandLine.h"
#include "dad/host/Console.h"

namespace dad {

int RunExtract(const Invocation& invocation, Console& console);

}  // namespace dad
