// A small tmpfs mounted on a folder of its own, where a write fails for want
// of space as on a full disk. Mounting needs root (CI runs as root); when the
// mount is refused, WhyNot() says why, so that the test can skip.
#pragma once

#include <cstddef>
#include <string>

class SmallFileSystem {
 public:
  // Creates `folder` (its parent must exist) and mounts `bytes` of tmpfs on it.
  SmallFileSystem(const std::string& folder, size_t bytes);
  // Unmounts (lazily, should a program still hold a file there).
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Empty when mounted.
  const std::string& WhyNot() const { return whyNot_; }
  const std::string& Path() const { return folder_; }

 private:
  std::string folder_;
  std::string whyNot_;
};
