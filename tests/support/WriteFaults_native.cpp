/*
 * Host-side helpers for the write fault tests: writing files, finding leftover part files, and the
 * table of cases, each preparing the destination so that one entry cannot be written while an
 * older file must survive.
 */
#include "support/WriteFaults_native.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void WriteHostFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> PartFilesUnder(const std::string& folder) {
  std::vector<std::string> parts;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    // The marker may stand anywhere in the file name, so part files with any prefix or suffix are
    // found.
    if (item.path().filename().string().find(".ombrix-part") != std::string::npos) parts.push_back(item.path());
  }
  return parts;
}

const std::vector<WriteFaultCase>& WriteFaultCases() {
  // Built once on first use and shared by every test.
  static const std::vector<WriteFaultCase> cases = {
      {"folder part is a file", [](const std::string& out) { WriteHostFile(out + "/Docs", "a file, no folder"); },
       "C:\\Docs\\a.txt", "Docs", "a file, no folder"},
      // As root (and Wine run as root) only the program's attribute check keeps it.
      {"read-only target",
       [](const std::string& out) {
         WriteHostFile(out + "/ro.txt", "old");
         // permissions replaces all bits, leaving the file readable by everyone and writable by no
         // one.
         fs::permissions(out + "/ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "C:\\ro.txt", "ro.txt", "old"},
      {"target is a folder",
       [](const std::string& out) {
         fs::create_directories(out + "/Folder");
         WriteHostFile(out + "/Folder/inside.txt", "inside");
       },
       "C:\\Folder", "Folder/inside.txt", "inside"},
  };
  return cases;
}
