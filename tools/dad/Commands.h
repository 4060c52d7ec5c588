// The five commands, each in its own file. Each returns the exit status and
// prints its own errors (naming the file and the reason).
#pragma once

#include <string>

#include "dad/CommandLine.h"
#include "dad/Dad.h"

namespace dad {

int RunPack(const Invocation& invocation, Console& console);
int RunInfo(const Invocation& invocation, Console& console);
int RunList(const Invocation& invocation, Console& console);
int RunTest(const Invocation& invocation, Console& console);
int RunExtract(const Invocation& invocation, Console& console);

// The stub installed with dad: bin/dad -> share/ombrix/i686/ombrix.exe.
std::string InstalledStubPath(const std::string& programHostPath);

}  // namespace dad
