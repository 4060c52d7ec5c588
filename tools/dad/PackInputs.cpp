/*
 * Turns the paths given to pack into the list of files to store, each a stored name in CP1252 with
 * backslashes paired with its host path. Walker follows each given path with stat and descends
 * folders in sorted order. It leaves out broken links, special files, empty folders and links back
 * into an open folder with a warning, and skips the file whose device and inode match
 * skipHostPath. The first error sets result.error, stops the walk and empties the file list.
 * FindClashingNames then looks for stored names that differ only in case.
 */
#include "dad/PackInputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "archive/StoredNames.h"
#include "dad/TextParsing.h"
#include "platform/Cp1252.h"
#include "platform/Text.h"

namespace dad {

namespace {

// Device and inode identify a file, so a path reached through a link compares equal to the same
// file or folder reached directly.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

FileId IdOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// The given path without its root and leading .. steps, "" for the current
// folder: "/srv/a" -> "srv/a", "../x/./y" -> "x/y", "." -> "".
std::string RelativeFromGiven(const std::string& given) {
  // lexically_normal folds "." and "x/.." but keeps leading ".." steps, and relative_path drops
  // the root; "../x/./y" becomes "../x/y" here and the loop below drops the "..".
  std::filesystem::path normal = std::filesystem::path(given).lexically_normal().relative_path();
  std::filesystem::path kept;
  bool leading = true;
  for (const auto& part : normal) {
    if (leading && (part == ".." || part == ".")) continue;
    leading = false;
    // A trailing separator yields an empty last part, which is not appended.
    if (!part.empty()) kept /= part;
  }
  std::string text = kept.generic_string();
  if (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::vector<std::string> FolderEntries(const std::string& hostPath, bool& readable) {
  std::vector<std::string> names;
  DIR* folder = opendir(hostPath.c_str());
  // readable is what tells an unreadable folder from an empty one, since both give an empty list.
  readable = folder != nullptr;
  if (!folder) return names;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(folder);
  // Sorting makes the stored order independent of the order readdir returns.
  std::sort(names.begin(), names.end());
  return names;
}

class Walker {
 public:
  Walker(PackInputs& result, const std::string& skipHostPath) : result_(result) {
    struct stat info;
    // If skipHostPath cannot be stat'ed, skip_ stays empty and no file is skipped.
    if (!skipHostPath.empty() && stat(skipHostPath.c_str(), &info) == 0) skip_ = IdOf(info);
  }

  // `relative`: host form with "/", "" at the top of the stored tree.
  bool Add(const std::string& hostPath, const std::string& relative, bool given) {
    struct stat info;
    // stat follows links, so a failure for a path found inside a folder is taken as a broken link
    // and only warned about, while a path given on the command line must exist.
    if (stat(hostPath.c_str(), &info) != 0) {
      if (given) return Fail(hostPath + ": no such file or folder");
      result_.warnings.push_back(hostPath + ": broken link, left out");
      return true;
    }
    if (S_ISDIR(info.st_mode)) return AddFolder(hostPath, relative, IdOf(info));
    if (!S_ISREG(info.st_mode)) {
      if (given) return Fail(hostPath + ": not a regular file or folder");
      result_.warnings.push_back(hostPath + ": not a regular file, left out");
      return true;
    }
    // The skip check is reached only for regular files.
    if (skip_ && *skip_ == IdOf(info)) return true;
    return AddFile(hostPath, relative);
  }

 private:
  bool Fail(const std::string& error) {
    result_.error = error;
    return false;
  }

  bool AddFolder(const std::string& hostPath, const std::string& relative, FileId id) {
    // open_ holds the folders on the current descent; meeting one again means a link leads back
    // into an ancestor, which would otherwise recurse without end.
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
    std::string folderPath = hostPath.back() == '/' ? hostPath : hostPath + "/";
    for (const std::string& name : names) {
      // A failing child returns at once without popping open_; CollectPackInputs then throws the
      // partial list away.
      if (!Add(folderPath + name, relative.empty() ? name : relative + "/" + name, false)) return false;
    }
    open_.pop_back();
    return true;
  }

  bool AddFile(const std::string& hostPath, const std::string& relative) {
    // Opening and closing at once only checks that the file can be read now; its content is not
    // read here.
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(hostPath + ": cannot read the file");
    close(fd);
    std::string stored;
    size_t start = 0;
    // Splits at each '/': for "x/y", start 0 gives "x", start 2 finds no '/' and takes "y" up to
    // size 3, then start 4 ends the loop.
    while (start <= relative.size()) {
      size_t end = std::min(relative.find('/', start), relative.size());
      std::optional<std::string> component = Utf8ToCp1252(relative.substr(start, end - start));
      if (!component) return Fail(hostPath + ": the name holds a character that the archive's code page (CP1252) cannot store");
      std::string problem = StoredStepProblem(*component);
      if (!problem.empty()) return Fail(hostPath + ": cannot be stored, " + problem);
      stored += (stored.empty() ? "" : "\\") + *component;
      start = end + 1;
    }
    // The limit is checked on the name with the "C:\" prefix that StoredName adds.
    if (StoredName(stored).size() > kMaxStoredNameLength) {
      return Fail(hostPath + ": the stored name would be longer than " + std::to_string(kMaxStoredNameLength) +
                  " characters, which the extractor cannot write");
    }
    result_.files.push_back({stored, hostPath});
    return true;
  }

  PackInputs& result_;
  std::optional<FileId> skip_;
  std::vector<FileId> open_;  // the folders being walked, to catch link loops
};

}  // namespace

std::string StoredName(const std::string& relativeName) { return "C:\\" + relativeName; }

PackInputs CollectPackInputs(const std::vector<std::string>& paths, const std::string& skipHostPath) {
  PackInputs result;
  Walker walker(result, skipHostPath);
  for (const std::string& given : paths) {
    if (!walker.Add(given, RelativeFromGiven(given), true)) {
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
      // "A.txt" and "a.txt" both map to "\x01.txt" and meet in one bucket, while "a1" and "a2"
      // land in different buckets and are never compared; bytes from 0x80 up share the mark too.
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || byte >= 0x80) c = '\x01';
    }
    for (const PackInput* other : buckets[key]) {
      if (platform::TextEqualIgnoreCase(other->relativeName, file.relativeName)) {
        return "'" + Cp1252ToUtf8(other->relativeName) + "' and '" + Cp1252ToUtf8(file.relativeName) + "'";
      }
    }
    // Added after the comparison, so a file is never compared with itself; the first clash ends
    // the search and "" means none.
    buckets[key].push_back(&file);
  }
  return "";
}

}  // namespace dad
