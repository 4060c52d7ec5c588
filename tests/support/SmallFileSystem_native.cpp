/*
 * Mounts a tmpfs of a given size on a folder so that writes fail for want of space, recording in
 * whyNot_ the first step that failed; an empty whyNot_ means the mount is in place.
 */
#include "support/SmallFileSystem_native.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

SmallFileSystem::SmallFileSystem(const std::string& folder, size_t bytes) : folder_(folder) {
  // An existing folder is accepted; the parent must exist.
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    whyNot_ = "cannot create " + folder + ": " + std::strerror(errno);
  } else if (geteuid() != 0) {
    whyNot_ = "mounting a small tmpfs (a full disk) needs root";
  } else if (mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0) {
    whyNot_ = "cannot mount a tmpfs on " + folder + ": " + std::strerror(errno);
  }
}

SmallFileSystem::~SmallFileSystem() {
  // Only a mount this object made is undone; MNT_DETACH lets it go while files there are still
  // open.
  if (whyNot_.empty()) umount2(folder_.c_str(), MNT_DETACH);
}
