// dad: makes, inspects, tests and extracts archives on Linux (and, as
// dad.exe, on Windows) with the very same trailer, crypto and entry code as
// the extractor.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "dad/host/Console.h"

namespace dad {

// `args` without the program name. Returns the exit status.
int RunDad(const std::vector<std::string>& args, Console& console);
// The program itself: the real terminal, environment and install layout.
int RunDad(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace dad
