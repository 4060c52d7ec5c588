// dad test: decrypts and inflates every entry without writing anything, and
// names each entry the extractor would not write, with the reason: its own
// (its name, its body) or another entry's file or folder in its way.
#include "dad/cli/TestCommand.h"

#include <ostream>
#include <string_view>
#include <utility>

#include "archive/EntryBody.h"
#include "archive/Paths.h"
#include "archive/StoredNames.h"
#include "dad/cli/ArchiveCodePage.h"
#include "dad/cli/ArchiveFile.h"
#include "dad/parallel/EntryNames.h"
#include "dad/cli/EntryProgress.h"
#include "dad/parallel/EntryWorkers.h"
#include "dad/host/Interruption.h"
#include "dad/cli/Json.h"
#include "dad/parallel/Workers.h"

namespace dad {

namespace {

struct Finding {
  std::string_view name;  // CP1252: the entry record's, not a copy
  std::string problem;    // empty: all well
};

// Keeps nothing of what is written: an entry is taken only to see whether it
// can be.
class DiscardStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override { return count; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

// Why the extractor would not write the entry, taken alone, or "".
std::string EntryProblem(TMainForm& form, const TEntryKeys& keys, const TEntryRecord& entry) {
  const std::string nameProblem = StoredNameProblem(entry.Name);
  if (!nameProblem.empty()) return AuthenticatedProblem(form, entry, keys, nameProblem);
  DiscardStream content;
  std::string problem;
  ReadEntryContent(form, entry, keys, content, &problem);
  return problem;
}

std::vector<std::string> EntryProblems(ArchiveFile& archive, TerminalProgress& bar, int workers) {
  const TEntryKeys keys = archive.Keys();
  if (workers > 1) {
    return TestEntriesTogether(
        archive.Form(), archive.Entries(), workers, bar,
        [&](TMainForm& form, const TEntryRecord& entry) { return EntryProblem(form, keys, entry); });
  }
  std::vector<std::string> problems;
  EntryProgress progress(archive.Form(), bar);
  for (const TEntryRecord& entry : archive.Entries()) {
    archive.Form().CurrentFileName = FromArchiveText(FileNamePart(entry.Name));
    problems.push_back(EntryProblem(archive.Form(), keys, entry));
  }
  return problems;
}

// Each entry as the walk into an empty folder reports it: alone, and among the
// files and folders the entries before it leave.
std::vector<Finding> TestEntries(ArchiveFile& archive, TerminalProgress& bar, int workers) {
  const std::vector<TEntryRecord>& entries = archive.Entries();
  std::vector<std::string> problems =
      WalkOutcomes(entries, EntryProblems(archive, bar, workers), archive.Facts().hardened);
  std::vector<Finding> findings;
  findings.reserve(entries.size() + 2);
  for (size_t i = 0; i < entries.size(); ++i) findings.push_back({entries[i].Name, std::move(problems[i])});
  const ArchiveFacts& facts = archive.Facts();
  if (facts.logo.damaged) findings.push_back({"(logo block)", "cannot be inflated"});
  if (facts.info.damaged) findings.push_back({"(info block)", "cannot be inflated"});
  return findings;
}

std::string TestJson(const std::vector<Finding>& findings, size_t failed) {
  JsonWriter json;
  json.BeginObject();
  json.Key("entries").BeginArray();
  for (const Finding& finding : findings) {
    json.BeginObject();
    json.Key("name").String(FromArchiveText(std::string(finding.name)));
    json.Key("ok").Bool(finding.problem.empty());
    json.Key("problem");
    if (finding.problem.empty())
      json.Null();
    else
      json.String(finding.problem);
    json.EndObject();
  }
  json.EndArray();
  json.Key("tested").Number(static_cast<int64_t>(findings.size()));
  json.Key("failed").Number(static_cast<int64_t>(failed));
  json.EndObject();
  return json.Text();
}

}  // namespace

int RunTest(const Invocation& invocation, Console& console) {
  ArchiveFile archive;
  int status = OpenAndUnlock(invocation, console, archive);
  if (status != kExitOk) return status;
  int64_t total = 0;
  for (const TEntryRecord& entry : archive.Entries()) total += entry.Header.EncryptedSize;
  std::vector<Finding> findings;
  {
    TerminalProgress bar(console, invocation.quiet || invocation.json, total);
    if (console.catchInterruptions) CatchInterruptions();
    findings =
        TestEntries(archive, bar, WorkersThatFit(invocation.jobs.value_or(DefaultWorkerCount()), false, console.err));
  }
  size_t failed = 0;
  for (const Finding& finding : findings) {
    if (finding.problem.empty()) continue;
    ++failed;
    console.err << archive.Prefix() << DisplayText(std::string(finding.name)) << ": " << finding.problem << "\n";
  }
  if (invocation.json) {
    console.out << TestJson(findings, failed);
  } else if (!invocation.quiet) {
    if (failed == 0)
      console.out << "All " << findings.size() << " entries are fine.\n";
    else
      console.out << failed << " of " << findings.size() << " entries failed.\n";
  }
  return failed == 0 ? kExitOk : kExitEntriesFailed;
}

}  // namespace dad
