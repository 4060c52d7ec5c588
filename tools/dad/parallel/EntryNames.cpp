#include "dad/parallel/EntryNames.h"

#include <unordered_map>

#include "archive/EntryBody.h"
#include "archive/StoredNames.h"
#include "archive/WalkSeam.h"
#include "platform/Cp1252.h"
#include "platform/Text.h"

namespace dad {

namespace {

// What meets in a walk does not depend on the folder it writes in.
const char kBase[] = "C:\\";

enum class Left { File, Folder };
// What the walk has left so far, by folded path.
using LeftPaths = std::unordered_map<std::string, Left>;

// The walk's report of an entry whose name it takes, written to `target`,
// when taking the entry alone gives `read`; notes what the entry leaves.
std::string WalkOutcome(const std::string& target, const std::string& read, LeftPaths& left) {
  // Met before the body is read; a hardened entry whose tag does not match
  // fails for that reason all the same.
  const std::string inTheWay = read == kAuthenticationFails ? read : kFileNotCreated;
  // The folders are made down to the first file in their way.
  for (const std::string& folder : FoldersBelow(kBase, target)) {
    if (left.emplace(FoldedPath(folder), Left::Folder).first->second == Left::File) return inTheWay;
  }
  const std::string folded = FoldedPath(target);
  const auto there = left.find(folded);
  if (there == left.end()) {
    // A new file under its own name, kept only once whole.
    if (read.empty()) left.emplace(folded, Left::File);
    return read;
  }
  // Something is there: the body goes through the part file, which is moved
  // over the target once whole and removed otherwise, taking with it a file
  // another entry left under that name.
  const Left found = there->second;
  const std::string part = FoldedPath(PartFilePath(target));
  const auto partThere = left.find(part);
  if (partThere != left.end()) {
    if (partThere->second == Left::Folder) return inTheWay;
    if (part != folded || !read.empty()) left.erase(partThere);
  }
  if (!read.empty()) return read;
  return found == Left::Folder ? kFileNotPutInPlace : "";
}

// The same for a hardened entry, which makes nothing of its own before its
// tag matches: its folders are made, and its part file (named after its index,
// in a folder that exists) moved to `target`, only once it is read whole.
std::string CheckedWalkOutcome(const std::string& target, const std::string& read, LeftPaths& left) {
  if (!read.empty()) return read;
  for (const std::string& folder : FoldersBelow(kBase, target)) {
    if (left.emplace(FoldedPath(folder), Left::Folder).first->second == Left::File) return kFileNotCreated;
  }
  const auto there = left.emplace(FoldedPath(target), Left::File).first;
  return there->second == Left::Folder ? kFileNotPutInPlace : "";
}

}  // namespace

std::string FoldedPath(const std::string& path) {
  // Folded in the archive's code page, where the stored part of every path
  // comes from.
  return Cp1252Upper(platform::Utf8ToArchiveText(path));
}

std::vector<std::string> FoldersBelow(const std::string& base, const std::string& target) {
  std::vector<std::string> folders;
  for (size_t at = target.find('\\', base.size()); at != std::string::npos; at = target.find('\\', at + 1)) {
    folders.push_back(target.substr(0, at));
  }
  return folders;
}

std::vector<std::string> WalkOutcomes(const std::vector<TEntryRecord>& entries, const std::vector<std::string>& read,
                                      bool hardened) {
  LeftPaths left;
  std::vector<std::string> outcomes;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string target = EntryTargetPath(kBase, entries[i].Name);
    // A refused name is not taken and leaves nothing.
    if (target.empty())
      outcomes.push_back(read[i]);
    else
      outcomes.push_back(hardened ? CheckedWalkOutcome(target, read[i], left) : WalkOutcome(target, read[i], left));
  }
  return outcomes;
}

}  // namespace dad
