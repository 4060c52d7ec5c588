// The files that pack stores, found the way zip finds them: each PATH as
// given (without a leading / and leading .. steps), folders with their whole
// trees, each folder's entries sorted by name so that the same tree always
// gives the same archive. Symbolic links are followed; a folder reached again
// through a link inside itself is not entered twice.
//
// Every name becomes "C:\" + the relative path with backslashes, in CP1252, so
// that the extractor recreates the tree under its destination.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dad {

struct PackInput {
  std::string relativeName;  // CP1252, backslashes: "docs\a.txt"
  std::string hostPath;
};

struct PackInputs {
  std::vector<PackInput> files;
  std::vector<std::string> warnings;  // things left out (empty folders, devices)
  std::string error;                  // set: nothing is to be written
};

// `skipHostPath`: a file never to store (the output archive, when it exists
// inside a stored folder).
PackInputs CollectPackInputs(const std::vector<std::string>& paths, const std::string& skipHostPath);

// The stored name of a relative name.
std::string StoredName(const std::string& relativeName);
// Stored names longer than this lose folders in the extractor.
constexpr size_t kMaxStoredNameLength = 255;

// The first pair of names that Windows would take for the same file (case is
// ignored there), as "a and b"; "" when there is none.
std::string FindClashingNames(const std::vector<PackInput>& files);

}  // namespace dad
