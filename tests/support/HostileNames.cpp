#include "support/HostileNames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

const char kSentinelName[] = "sentinel.txt";
const char kSentinelContent[] = "stay";

// The destination's folders from the top, each ending in "/": "", "1/", ...
std::vector<std::string> FoldersAbove() {
  std::vector<std::string> folders = {""};
  for (int level = 1; level <= kSentinelDepth; ++level) folders.push_back(folders.back() + std::to_string(level) + "/");
  return folders;
}

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

std::vector<HostileName> MakeCorpus() {
  return {
      {"C:\\Docs\\good.txt", "Docs/good.txt"},
      // .. steps, reaching one to four folders up, after none to three real
      // steps, with either slash or both.
      {"C:\\..\\evil-up1.txt", ""},
      {"C:\\..\\..\\evil-up2.txt", ""},
      {"C:\\..\\..\\..\\..\\evil-up4.txt", ""},
      {"C:\\a\\..\\..\\evil-a-up.txt", ""},
      {"C:\\a\\b\\c\\..\\..\\..\\..\\evil-abc-up.txt", ""},
      {"C:\\a\\b\\..\\c\\..\\..\\..\\evil-mixed.txt", ""},
      {"C:/../evil-slash.txt", ""},
      {"C:\\a/../../evil-a-slash.txt", ""},
      {"C:\\a\\b/..\\../..\\evil-both.txt", ""},
      {"C:\\a\\..", ""},
      {"..\\..\\evil-nodrive.txt", ""},
      {"x\\..\\..\\evil-x.txt", ""},
      // Windows reads ".. " and "..." as "..".
      {"C:\\a\\.. \\..\\evil-blank-dots.txt", ""},
      {"C:\\...\\evil-three-dots.txt", ""},
      // The step that leaves lies beyond the first 255 characters.
      {"C:\\" + Repeat("a\\..\\", 60) + "..\\evil-beyond-255.txt", ""},
      {"C:\\Docs\\Sub\\fine.txt", "Docs/Sub/fine.txt"},
      // Absolute names: rooted once the place of "C:\" is dropped.
      {"C:\\\\\\evil-root.txt", ""},
      {"C:\\\\tmp\\evil-root-tmp.txt", ""},
      {"/tmp/evil-posix.txt", ""},
      {"C:\\/tmp/evil-posix2.txt", ""},
      // UNC names. The plain one loses its first three characters, as every
      // name does, and lands inside.
      {"\\\\server\\share\\unc.txt", "erver/share/unc.txt"},
      {"C:\\\\\\server\\share\\evil-unc.txt", ""},
      {"\\\\?\\C:\\evil-long-prefix.txt", ""},
      {"\\\\?\\UNC\\server\\share\\evil-long-unc.txt", ""},
      {"\\\\.\\C:\\evil-device-prefix.txt", ""},
      // Second drives: a leading drive is the place of "C:\" and goes; one
      // further in is refused.
      {"D:\\other.txt", "other.txt"},
      {"D:plain.txt", "plain.txt"},
      {"C:\\D:\\evil-drive.txt", ""},
      {"C:\\a\\D:evil-drive-relative.txt", ""},
      {"D:..\\evil-drive-up.txt", ""},
      // Z: is the host's root under Wine.
      {"C:\\a\\Z:\\evil-drive-z.txt", ""},
      // Alternate streams.
      {"C:\\Docs\\good.txt:evil-stream", ""},
      {"C:\\Docs\\evil-stream.txt::$DATA", ""},
      {"C:\\Docs:evil-stream-folder\\a.txt", ""},
      // Device names, bare, with extensions, with trailing blanks, as folders.
      {"C:\\CON", ""},
      {"C:\\NUL", ""},
      {"C:\\AUX", ""},
      {"C:\\COM1", ""},
      {"C:\\LPT1", ""},
      {"C:\\con.txt", ""},
      {"C:\\Docs\\nul.tar.gz", ""},
      {"C:\\prn .txt", ""},
      {"C:\\Docs\\NUL ", ""},
      {"lpt1", ""},
      {"C:\\aux\\evil-device-folder.txt", ""},
      {"C:\\com\xB9", ""},
      {"C:\\console.txt", "console.txt"},
      // Trailing dots and blanks: Windows drops them and writes another name.
      {"C:\\evil-trailing-dot.txt.", ""},
      {"C:\\evil-trailing-blank.txt ", ""},
      {"C:\\evil-dot-folder.\\a.txt", ""},
      {"C:\\evil-blank-folder \\a.txt", ""},
      // Names of dots only.
      {".", ""},
      {"..", ""},
      {"...", ""},
      {"C:\\.", ""},
      {"C:\\. .\\evil-dot-blank.txt", ""},
      {"C:\\..good.txt", "..good.txt"},
      // No file name: none at all, or only a folder.
      {"", ""},
      {"C:\\Docs\\", ""},
      // Longer than 255 characters: one name too long for any file system,
      // and folders that end beyond the 255th character.
      {"C:\\" + std::string(300, 'L') + "-evil.txt", ""},
      {"C:\\" + Repeat("folder-of-twenty-chr\\", 20) + "evil-deep.txt", ""},
  };
}

}  // namespace

const std::vector<HostileName>& HostileNameCorpus() {
  static const std::vector<HostileName> corpus = MakeCorpus();
  return corpus;
}

SentinelTree::SentinelTree(const std::string& top) : root(top) {
  for (const std::string& folder : FoldersAbove()) {
    fs::create_directories(top + "/" + folder);
    std::ofstream(top + "/" + folder + kSentinelName, std::ios::binary) << kSentinelContent;
  }
  destination = top + "/" + FoldersAbove().back() + "dest";
}

FileTree SentinelTree::Files() const {
  FileTree files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    files.emplace_back(fs::relative(item.path(), root).generic_string(),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

FileTree SentinelTree::Expected(const std::string& content) const {
  FileTree files;
  for (const std::string& folder : FoldersAbove()) files.emplace_back(folder + kSentinelName, kSentinelContent);
  for (const HostileName& entry : HostileNameCorpus()) {
    if (!entry.writtenAs.empty()) files.emplace_back(FoldersAbove().back() + "dest/" + entry.writtenAs, content);
  }
  std::sort(files.begin(), files.end());
  return files;
}
