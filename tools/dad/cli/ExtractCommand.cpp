// dad extract: the extractor's own walk writes every entry under DIR, with
// its name rules and refusals. Nothing is run or opened; dad says what the
// extractor would have opened or run.
#include "dad/cli/ExtractCommand.h"

#include <ostream>

#include "archive/Entries.h"
#include "archive/Paths.h"
#include "dad/cli/ArchiveFile.h"
#include "dad/cli/EntryProgress.h"
#include "dad/parallel/EntryWorkers.h"
#include "dad/host/Host.h"
#include "dad/host/HostFiles.h"
#include "dad/host/Interruption.h"
#include "dad/parallel/Workers.h"
#include "platform/Files.h"

namespace dad {

namespace {

// The path of a written file as the user named the folder: DIR/docs/a.txt.
std::string ShownPath(const std::string& directory, const TMainForm& form, const std::string& windowsPath) {
  // Destination is a prefix of each written path, so cutting its length leaves the part below DIR:
  // with Destination C:\x, C:\x\docs\a.txt becomes docs/a.txt once the leading backslash is
  // dropped and the separators swapped.
  std::string relative = windowsPath.substr(form.Destination.size());
  while (!relative.empty() && relative[0] == '\\') relative.erase(0, 1);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  std::string shown = directory;
  // Joins with exactly one slash: both "out" and "out/" give out/docs/a.txt.
  if (shown.back() != '/') shown += '/';
  return shown + DisplayText(relative);
}

// What the extractor would do once its walk is over.
void TellCompletion(const std::string& directory, const TMainForm& form, bool setup, std::ostream& out) {
  if (setup) {
    out << "A setup archive: the extractor would have written these files to a temporary folder.\n";
  }
  // Any failed entry stops both the message file and the run-after file from being named.
  if (!form.FailedEntries.empty()) {
    out << "The extractor would report the entries not written and open nothing.\n";
    return;
  }
  if (!form.MessageFilePath.empty()) {
    out << "The extractor would open " << ShownPath(directory, form, form.MessageFilePath) << "\n";
  }
  if (!form.RunAfterPath.empty()) {
    out << "The extractor would run " << ShownPath(directory, form, form.RunAfterPath) << "\n";
  } else {
    // With no run-after file the folder is named even when a message file was named above.
    out << "The extractor would show the folder " << directory << " in the file explorer\n";
  }
}

}  // namespace

int RunExtract(const Invocation& invocation, Console& console) {
  ArchiveFile archive;
  int status = OpenAndUnlock(invocation, console, archive);
  if (status != kExitOk) return status;

  const std::string directory = invocation.directory.value_or(".");
  TMainForm& form = archive.Form();
  form.Destination = SystemFolderPath(directory);
  while (form.Destination.size() > 3 && form.Destination.back() == '\\') form.Destination.pop_back();
  // True only when the tree was made and the folder then exists; otherwise nothing is written and
  // the command ends as a usage error.
  form.DestinationExists = CreateFolderTree(form.Destination) && platform::FolderExists(form.Destination);
  if (!form.DestinationExists) {
    console.err << "dad: " << directory << ": cannot create the folder\n";
    return kExitUsage;
  }
  // Never the archive's own folder, where the extractor would fall back to.
  form.ExeFolder = form.Destination.back() == '\\' ? form.Destination : form.Destination + "\\";

  int64_t total = 0;
  // The bar's total is each entry's name length plus its encrypted size, summed in 64 bits.
  for (const TEntryRecord& entry : archive.Entries()) total += entry.NameLength + entry.Header.EncryptedSize;
  try {
    TerminalProgress bar(console, invocation.quiet, total);
    const int workers = WorkersThatFit(invocation.jobs.value_or(DefaultWorkerCount()), true, console.err);
    // Leftover part files under the entries' base folder are removed before any entry is written.
    RemoveLeftoverParts(EntriesBaseFolder(form), archive.Entries());
    if (console.catchInterruptions) CatchInterruptions();
    // Several workers go through ExtractEntriesTogether; a single worker runs the extractor's own
    // walk, with the EntryProgress hooks installed for exactly the span of ExtractEntries.
    if (workers > 1) {
      ExtractEntriesTogether(form, archive.Entries(), workers, bar);
    } else {
      EntryProgress progress(form, bar);
      WatchPartFiles(form);
      ExtractEntries(form);
    }
    AwaitEndIfInterrupted();
  } catch (const HostFault&) {
    // Host faults pass up to RunDad's handler; any other exception from the walk is reported as a
    // damaged entry table.
    throw;
  } catch (const std::exception& error) {
    console.err << archive.Prefix() << "damaged entry table (" << error.what() << ")\n";
    return kExitNotArchive;
  }

  for (const TFailedEntry& failed : form.FailedEntries) {
    console.err << archive.Prefix() << DisplayText(failed.Name) << ": not written: " << failed.Reason << "\n";
  }
  if (!invocation.quiet) {
    // Counts every entry not listed as failed: 10 entries with 2 failures reports "Extracted 8 of
    // 10".
    size_t written = archive.Entries().size() - form.FailedEntries.size();
    console.out << "Extracted " << written << " of " << archive.Entries().size() << " files to " << directory << "\n";
    TellCompletion(directory, form, archive.Facts().setup, console.out);
  }
  // Failures of single entries still give kExitEntriesFailed even under --quiet, where nothing is
  // printed to out.
  return form.FailedEntries.empty() ? kExitOk : kExitEntriesFailed;
}

}  // namespace dad
