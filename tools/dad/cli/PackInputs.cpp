/*
 * Walks each given path into pairs of stored name and host path, collecting warnings for what it
 * leaves out and stopping at the first error. CollectPackInputs makes one Walker and feeds it
 * every given path. The Walker recurses through folders in sorted order and skips any folder
 * already open above it, so that link loops end. It also skips the file whose id matches the
 * output's. On any failure the file list is cleared, so only the error is left. FindClashingNames
 * then compares only names that share a case-blind bucket.
 */
#include "dad/cli/PackInputs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "archive/StoredNames.h"
#include "dad/host/HostFiles.h"
#include "dad/pack/TextParsing.h"
#include "dad/writer/WriterFiles.h"
#include "dad/cli/ArchiveCodePage.h"
#include "platform/Text.h"

namespace dad {

namespace {

// The given path without its root and leading .. steps, "" for the current
// folder: "/srv/a" -> "srv/a", "../x/./y" -> "x/y", "." -> "".
std::string RelativeFromGiven(const std::string& given) {
  // relative_path drops the root, and lexically_normal folds "." and inner ".." steps, so only
  // leading ".." steps remain; the loop below skips those.
  std::filesystem::path normal = std::filesystem::u8path(given).lexically_normal().relative_path();
  std::filesystem::path kept;
  bool leading = true;
  for (const auto& part : normal) {
    if (leading && (part == ".." || part == ".")) continue;
    leading = false;
    if (!part.empty()) kept /= part;
  }
  std::string text = kept.generic_u8string();
  // A trailing "/" is dropped so that the names joined below with "/" hold no empty step.
  if (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// When the folder cannot be listed, `readable` is false and the list is empty. Sorting makes the
// order independent of the host's listing order.
std::vector<std::string> FolderEntries(const std::string& hostPath, bool& readable) {
  std::optional<std::vector<std::string>> names = HostFolderNames(hostPath);
  readable = names.has_value();
  if (!names) return {};
  std::sort(names->begin(), names->end());
  return *names;
}

class Walker {
 public:
  // skip_ is set only when the skipped file exists. It is compared by file id, so another spelling
  // of the same file, or a link to it, is still skipped.
  Walker(PackInputs& result, const std::string& skipHostPath) : result_(result) {
    if (skipHostPath.empty()) return;
    HostFileFacts skip = FactsOfHostFile(skipHostPath);
    if (skip.kind != HostFileKind::Missing) skip_ = skip.id;
  }

  // `relative`: host form with "/", "" at the top of the stored tree.
  bool Add(const std::string& hostPath, const std::string& relative, bool given) {
    const HostFileFacts facts = FactsOfHostFile(hostPath);
    // A missing path that was given is an error. One found inside a folder is a link whose target
    // is gone, and it is only warned about.
    if (facts.kind == HostFileKind::Missing) {
      if (given) return Fail(hostPath + ": no such file or folder");
      result_.warnings.push_back(hostPath + ": broken link, left out");
      return true;
    }
    if (facts.kind == HostFileKind::Folder) return AddFolder(hostPath, relative, facts.id);
    if (facts.kind != HostFileKind::File) {
      if (given) return Fail(hostPath + ": not a regular file or folder");
      result_.warnings.push_back(hostPath + ": not a regular file, left out");
      return true;
    }
    // The skip test comes after the kind tests, so it applies only to regular files.
    if (skip_ && *skip_ == facts.id) return true;
    return AddFile(hostPath, relative);
  }

 private:
  bool Fail(const std::string& error) {
    result_.error = error;
    return false;
  }

  bool AddFolder(const std::string& hostPath, const std::string& relative, HostFileId id) {
    // open_ holds only the folders on the current path, pushed before their entries and popped
    // after. A folder reached again through a link elsewhere in the tree is walked again; only a
    // link back into an enclosing folder is left out.
    if (std::find(open_.begin(), open_.end(), id) != open_.end()) {
      result_.warnings.push_back(hostPath + ": a link back into its own folder, left out");
      return true;
    }
    bool readable = false;
    std::vector<std::string> names = FolderEntries(hostPath, readable);
    if (!readable) return Fail(hostPath + ": cannot read the folder");
    if (names.empty()) {
      result_.warnings.push_back(hostPath + ": empty folder, left out (the archive holds only files)");
      return true;
    }
    open_.push_back(id);
    // This keeps a given "dir/" from becoming "dir//name".
    std::string folderPath = hostPath.back() == '/' ? hostPath : hostPath + "/";
    for (const std::string& name : names) {
      if (!Add(folderPath + name, relative.empty() ? name : relative + "/" + name, false)) return false;
    }
    open_.pop_back();
    return true;
  }

  bool AddFile(const std::string& hostPath, const std::string& relative) {
    // The file is opened and closed at once, only to prove it can be read before anything is
    // written.
    std::FILE* file = OpenHostFile(hostPath, "rb");
    if (!file) return Fail(hostPath + ": cannot read the file");
    std::fclose(file);
    std::string stored;
    size_t start = 0;
    // Each "/"-separated step is converted on its own. For "docs/a.txt" the first pass takes
    // "docs" (end 4) and the second takes "a.txt" (find gives npos, clamped to 10); then start is
    // 11 and the loop stops.
    while (start <= relative.size()) {
      size_t end = std::min(relative.find('/', start), relative.size());
      std::optional<std::string> component = ToArchiveText(relative.substr(start, end - start));
      if (!component) {
        return Fail(hostPath + ": the name holds a character that the archive's code page (" + ArchiveCodePageName() +
                    ") cannot store");
      }
      std::string problem = StoredStepProblem(*component);
      if (!problem.empty()) return Fail(hostPath + ": cannot be stored, " + problem);
      stored += (stored.empty() ? "" : "\\") + *component;
      start = end + 1;
    }
    // The limit is checked on the full stored name, with its "C:\" prefix.
    if (StoredName(stored).size() > kMaxStoredNameLength) {
      return Fail(hostPath + ": the stored name would be longer than " + std::to_string(kMaxStoredNameLength) +
                  " characters, which the extractor cannot write");
    }
    result_.files.push_back({stored, hostPath});
    return true;
  }

  PackInputs& result_;
  std::optional<HostFileId> skip_;
  std::vector<HostFileId> open_;  // the folders being walked, to catch link loops
};

}  // namespace

std::string StoredName(const std::string& relativeName) { return "C:\\" + relativeName; }

PackInputs CollectPackInputs(const std::vector<std::string>& paths, const std::string& skipHostPath) {
  PackInputs result;
  Walker walker(result, skipHostPath);
  for (const std::string& given : paths) {
    if (!walker.Add(given, RelativeFromGiven(given), true)) {
      // Warnings are kept, but the partial file list is dropped, so that callers see only the
      // error.
      result.files.clear();
      return result;
    }
  }
  return result;
}

std::string FindClashingNames(const std::vector<PackInput>& files) {
  // Names that differ only in case differ only in letters; mapping every
  // letter-like byte to one mark gives buckets that hold every such pair.
  std::map<std::string, std::vector<const PackInput*>> buckets;
  for (const PackInput& file : files) {
    std::string key = file.relativeName;
    for (char& c : key) {
      unsigned char byte = static_cast<unsigned char>(c);
      // For example, "Docs\A.txt" and "docs\a.TXT" both map to the key
      // "\x01\x01\x01\x01\\\x01.\x01\x01\x01" and meet in one bucket. The full case-blind
      // comparison then decides.
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || byte >= 0x80) c = '\x01';
    }
    for (const PackInput* other : buckets[key]) {
      if (platform::TextEqualIgnoreCase(other->relativeName, file.relativeName)) {
        return "'" + FromArchiveText(other->relativeName) + "' and '" + FromArchiveText(file.relativeName) + "'";
      }
    }
    buckets[key].push_back(&file);
  }
  return "";
}

}  // namespace dad
