// A fresh folder of its own in the system's temporary folder, removed with
// everything in it when the object goes. Paths are the host's own.
#pragma once

#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of `name` inside the folder (nothing is created).
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};
