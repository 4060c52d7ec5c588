// dad extract and dad test on several workers at once. Each worker has a
// record of run state of its own (TMainForm), its own read stream on the
// archive and its own WorkerBodies, and takes whole entries, in table order,
// through the extractor's own steps: ExtractEntry, CopyEntryBody. What comes
// out is what the extractor's walk on one thread gives (ExtractEntries, or
// dad test's loop), whatever order the entries finish in:
// - results are kept per entry and reported in table order;
// - an entry that writes a path another entry writes, or makes a folder
//   where another writes a file (names compared as Windows compares them,
//   case aside), starts only once the earlier of them has finished, so that
//   such entries meet the files in the order the walk leaves them; a name
//   with '~' in it (which a short 8.3 name may alias) waits for every entry
//   before it and every entry after it waits for it;
// - each entry's part file has a name of its own ("<target>.ombrix-part")
//   so that entries of one folder do not take turns at one part file; where
//   that name would be longer than the walk's and the path is long, or where
//   a stored file or folder is named like a part file, the walk's own part
//   file is used, and the rule above orders the entries, part files counting
//   as names;
// - folders are made once per run, under one lock.
// One thing they share that no order of entries can settle: the free space.
// On a disk that fills up, which entries find it full depends on timing;
// -j 1 writes them in the walk's order.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/EntryTable.h"
#include "archive/MainForm.h"
#include "dad/host/TerminalProgress.h"

namespace dad {

// ExtractEntries (archive/Entries.h) over the entries read already, on
// `workers` workers: files, FailedEntries, MessageFilePath, RunAfterPath and
// ExtractedFolder come out as ExtractEntries sets them.
void ExtractEntriesTogether(TMainForm& form, const std::vector<TEntryRecord>& entries, int workers,
                            TerminalProgress& bar);

// problemOf(form, entry) for every entry on `workers` workers, each with a
// form of its own; the answers in table order.
std::vector<std::string> TestEntriesTogether(
    TMainForm& form, const std::vector<TEntryRecord>& entries, int workers, TerminalProgress& bar,
    const std::function<std::string(TMainForm& form, const TEntryRecord& entry)>& problemOf);

// `requested` workers, or as many as the open files allow (each holds the
// archive open, and for extract a part file), with a note on `err` when
// that is fewer.
int WorkersThatFit(int requested, bool extract, std::ostream& err);

// Before a run that writes `entries` (-j 1 too): the part files an earlier
// run that was killed may have left beside their targets, under the names
// the walk and the workers give them, are removed, but for a name this run
// stores a file or folder under.
void RemoveLeftoverParts(const std::string& base, const std::vector<TEntryRecord>& entries);

// The order the extraction must keep: for each entry, the earlier entries it
// waits for (see above), and the part file it is written through ("" for a
// refused name). Exposed for the tests.
struct EntryPlan {
  std::string part;
  std::vector<size_t> after;
};
std::vector<EntryPlan> PlanEntries(const std::string& base, const std::vector<TEntryRecord>& entries);

}  // namespace dad
