/*
 * Creates a uniquely named folder in the system's temporary folder and removes it with everything
 * in it on destruction.
 */
#include "support/TempFolder.h"

#include <filesystem>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::random_device random;
  // create_directory returns false for a name already taken, so a clash draws another number, up
  // to 100 times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("ombrix-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  // Errors are swallowed so that the destructor never throws.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempFolder::File(const std::string& name) const { return (fs::path(path_) / name).string(); }
