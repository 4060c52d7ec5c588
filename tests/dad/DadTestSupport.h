// Shared by the dad tests: files made in a temporary folder, the current
// folder changed for one test, and dad run in-process with its output caught.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dad/cli/Dad.h"

namespace dadtest {

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every file under `root` with its content, by path relative to it.
inline std::vector<std::pair<std::string, std::string>> TreeOf(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> tree;
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      tree.emplace_back(std::filesystem::relative(entry.path(), root).string(), ReadFile(entry.path().string()));
    }
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

// The part files under `root`, those a run left behind included.
inline std::vector<std::string> PartFilesUnder(const std::string& root) {
  std::vector<std::string> parts;
  if (!std::filesystem::exists(root)) return parts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().find(".ombrix-part") != std::string::npos)
      parts.push_back(entry.path().string());
  }
  return parts;
}

// `pid` holds a file under `folder` open for writing, of `atLeast` bytes,
// also one that has no name yet where the system makes files without one
// (O_TMPFILE), as new files and part files are made until they are whole.
inline bool WritesUnder(pid_t pid, const std::string& folder, uintmax_t atLeast = 0) {
  namespace fs = std::filesystem;
  const std::string process = "/proc/" + std::to_string(pid);
  std::error_code error;
  for (fs::directory_iterator it(process + "/fd", error), end; !error && it != end; it.increment(error)) {
    std::error_code unreadable;
    const std::string target = fs::read_symlink(it->path(), unreadable).string();
    if (unreadable || target.rfind(folder + "/", 0) != 0 || !fs::is_regular_file(it->path(), unreadable) ||
        fs::file_size(it->path(), unreadable) < atLeast || unreadable)
      continue;
    // "flags:" in octal: the access mode is its lowest two bits.
    std::ifstream info(process + "/fdinfo/" + it->path().filename().string());
    std::string word, flags;
    while (info >> word && word != "flags:") {
    }
    if (info >> flags && (std::stoul(flags, nullptr, 8) & O_ACCMODE) != O_RDONLY) return true;
  }
  return false;
}

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path) {
    char buffer[PATH_MAX];
    saved_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
    if (chdir(path.c_str()) != 0) throw std::runtime_error("cannot enter " + path);
  }
  ~CurrentFolder() {
    if (chdir(saved_.c_str()) != 0) std::abort();
  }

 private:
  std::string saved_;
};

struct DadResult {
  int status;
  std::string out, err;
};

// Runs dad with no terminal unless `answers` are given: each question takes
// the next one.
inline DadResult RunDad(const std::vector<std::string>& args, std::vector<std::string> answers = {},
                        const std::string& defaultStub = "") {
  std::ostringstream out, err;
  size_t next = 0;
  dad::Console console{out, err, false,
                       [&](const std::string&) -> std::optional<std::string> {
                         if (next >= answers.size()) return std::nullopt;
                         return answers[next++];
                       },
                       defaultStub};
  int status = dad::RunDad(args, console);
  return {status, out.str(), err.str()};
}

}  // namespace dadtest
