// The stored names of an archive as the extractor's walk meets them on
// Windows, where names that differ in case alone are one file: dad extract
// orders its workers by them (EntryWorkers.h), and dad test foresees from them
// the entries that the walk fails because another entry is in their way.
#pragma once

#include <string>
#include <vector>

#include "archive/EntryTable.h"

namespace dad {

// One text for all the paths that are one file to Windows.
std::string FoldedPath(const std::string& path);
// The folders of `target` below `base` (each without its last backslash).
std::vector<std::string> FoldersBelow(const std::string& base, const std::string& target);

// What the walk reports of each entry, in table order, when it writes into an
// empty folder: `read` holds what taking each entry alone gives ("" or the
// reason: a refused name's, or its body's). An entry is not written where an
// earlier one left a file in the way of its folders, or a folder where its
// file or its part file is to go, as WriteEntry meets them; and an
// entry that was not written leaves nothing in the way of later ones. A
// hardened entry (`hardened`) makes its folders and takes its name only once
// it is read whole, through a part file that nothing stored can be in the
// way of.
std::vector<std::string> WalkOutcomes(const std::vector<TEntryRecord>& entries, const std::vector<std::string>& read,
                                      bool hardened);

}  // namespace dad
