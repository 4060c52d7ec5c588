#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

void RemoveScratch() {
  std::error_code ignored;
  fs::remove_all(ScratchFolder(), ignored);
}

// Memory-backed when the system has it: targets write files on every input.
fs::path ScratchRoot() {
  std::error_code error;
  if (fs::is_directory("/dev/shm", error)) return "/dev/shm";
  return fs::temp_directory_path();
}

}  // namespace

const std::string& ScratchFolder() {
  // Never destroyed: RemoveScratch runs at exit, after static destructors.
  static const std::string* folder = [] {
    fs::path path = ScratchRoot() / ("ombrix-fuzz-" + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    std::atexit(RemoveScratch);
    return new std::string(path.string());
  }();
  return *folder;
}

void WriteHostFile(const std::string& hostPath, const uint8_t* data, size_t size) {
  std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Require(file.good(), "the scratch file can be written");
}

void EmptyFolder(const std::string& hostPath) {
  fs::remove_all(hostPath);
  fs::create_directories(hostPath);
}

void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

}  // namespace fuzz
