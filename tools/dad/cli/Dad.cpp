/*
 * Turns an argument list into an exit status. ParseCommandLine yields the record, the archive code
 * page is applied, then help, version and per-command help are answered from Usage, and only after
 * that RunCommand hands the invocation to one of the five command runners. Exceptions escaping a
 * command become one "dad: " line and an exit status. The argc/argv overload builds the Console
 * from the real streams, terminal and environment, then calls the vector overload.
 */
#include "dad/cli/Dad.h"

#include <iostream>

#include "dad/cli/ArchiveCodePage.h"
#include "dad/cli/ExtractCommand.h"
#include "dad/host/Host.h"
#include "dad/cli/InfoCommand.h"
#include "dad/cli/ListCommand.h"
#include "dad/cli/PackCommand.h"
#include "dad/cli/TestCommand.h"
#include "dad/cli/Usage.h"

namespace dad {

namespace {

int RunCommand(const Invocation& invocation, Console& console) {
  switch (invocation.command) {
    case Command::Pack: return RunPack(invocation, console);
    case Command::Info: return RunInfo(invocation, console);
    case Command::List: return RunList(invocation, console);
    case Command::Test: return RunTest(invocation, console);
    case Command::Extract: return RunExtract(invocation, console);
    default: return kExitUsage;
  }
}

}  // namespace

int RunDad(const std::vector<std::string>& args, Console& console) {
  ParseResult parsed = ParseCommandLine(args);
  // Applied before the error branch, so even a usage error is printed under a known code page;
  // when parsing fails the default stands.
  UseArchiveCodePage(parsed.invocation ? parsed.invocation->codePage : kDefaultCodePage);
  if (!parsed.invocation) {
    console.err << "dad: " << parsed.error << "\n";
    // A refused value carries its own explanation, so only the other usage errors are followed by
    // a usage text, the general one when usageOf is empty.
    if (!parsed.valueRefused) console.err << "\n" << Usage(parsed.usageOf);
    return kExitUsage;
  }
  const Invocation& invocation = *parsed.invocation;
  if (invocation.command == Command::Help) {
    console.out << Usage(std::nullopt);
    return kExitOk;
  }
  if (invocation.command == Command::Version) {
    console.out << "dad " << kVersion << "\n";
    return kExitOk;
  }
  if (invocation.help) {
    console.out << Usage(invocation.command);
    return kExitOk;
  }
  try {
    return RunCommand(invocation, console);
  } catch (const HostFault& fault) {
    console.err << "dad: " << fault.what() << "\n";
    return kExitUsage;
  } catch (const std::exception& error) {
    // Nothing the commands expect: out of memory over a damaged length, say.
    console.err << "dad: " << error.what() << "\n";
    // Only pack, which makes an archive rather than reading one, reports kExitUsage here; the
    // reading commands report kExitNotArchive.
    return invocation.command == Command::Pack ? kExitUsage : kExitNotArchive;
  }
}

int RunDad(int argc, char** argv, std::ostream& out, std::ostream& err) {
  const bool terminal = PrepareStandardStreams();
  const std::optional<std::string> stub = EnvironmentText("OMBRIX_STUB");
  Console console{
      out, err, &err == &std::cerr && terminal, AskTerminal, stub && !stub->empty() ? *stub : BundledStubPath(), true};
  return RunDad(ProgramArguments(argc, argv), console);
}

}  // namespace dad
