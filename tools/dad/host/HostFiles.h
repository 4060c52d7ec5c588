// dad's own access to files, by host path: a path as the user gave it, in
// UTF-8 on both systems. Linux takes it as it is; Windows through the wide
// API, so that no name is mangled to '?' on the way. The extractor's code
// reads and writes through platform/Files.h, which takes Windows paths in
// UTF-8: SystemPath gives that form. One implementation per system, under
// the same name: posix/HostFiles.cpp and win32/HostFiles.cpp. Opening a file
// is the writer's OpenHostFile (writer/WriterFiles.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dad {

enum class HostFileKind { Missing, File, Folder, Other };

// Which file a path reaches, so that a file or folder is known again under
// another path (through a link, or the output inside a stored folder).
struct HostFileId {
  uint64_t volume = 0;
  uint64_t file = 0;
  bool operator==(const HostFileId& other) const { return volume == other.volume && file == other.file; }
};

struct HostFileFacts {
  HostFileKind kind = HostFileKind::Missing;
  int64_t size = 0;
  HostFileId id;
};

// Links are followed; a broken one is Missing.
HostFileFacts FactsOfHostFile(const std::string& path);

// The names in a folder without "." and "..", in no particular order; nothing
// when the folder cannot be read.
std::optional<std::vector<std::string>> HostFolderNames(const std::string& path);

// Why the file cannot be read, in the system's words; "" when it can.
std::string HostReadProblem(const std::string& path);

// Creates a new empty file beside `path` (its name and a unique ending) with
// the permissions a new file gets there; its path, or nothing with `error` set
// in the system's words.
std::optional<std::string> CreateHostFileBeside(const std::string& path, std::string& error);

// Moves `from` over `to`, which may exist: "", or why not in the system's words.
std::string ReplaceHostFile(const std::string& from, const std::string& to);

void RemoveHostFile(const std::string& path);

// The path platform/Files.h takes for a host path: on Linux "Z:" and the
// absolute path (platform::headless::WindowsPath), on Windows the path itself,
// which the system file layer hands to the wide API.
std::string SystemPath(const std::string& hostPath);
// The same for a folder, made absolute and without "." and ".." steps.
std::string SystemFolderPath(const std::string& hostPath);
// The other way: the host's own form of such a path, for messages.
std::string HostPathOf(const std::string& systemPath);

}  // namespace dad
