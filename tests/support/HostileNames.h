// Stored names from an archive made to harm: .. steps, absolute and UNC names,
// other drives, streams, device names, trailing dots and blanks, overlong
// names, names of dots only, names with no file name; and a few good names
// between them. One table for every runner of the real walk (ExtractEntries
// headless, the stub under Wine, dad extract and test), which all write into a
// destination with four folders above it (see kSentinelDepth).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct HostileName {
  std::string name;       // as stored: CP1252, "C:\..." as the writer keeps it
  std::string writtenAs;  // relative to the destination, with "/"; empty: not
                          // written, and named to the user
};

// The names in archive order. Every file a hostile name could create has
// "evil" in its name, so that a search for it finds whatever got out.
const std::vector<HostileName>& HostileNameCorpus();

// How many folders above the destination the deepest .. step reaches.
constexpr int kSentinelDepth = 4;

using FileTree = std::vector<std::pair<std::string, std::string>>;  // path, content

// A destination with kSentinelDepth folders above it inside `top`, and a file
// "sentinel.txt" in each of them and in `top`: whatever gets out of the
// destination lands beside one.
struct SentinelTree {
  explicit SentinelTree(const std::string& top);
  // Every file under root (relative, with "/") with its content, sorted.
  FileTree Files() const;
  // The sentinels, and the corpus's good names under the destination with
  // `content`: what Files() should give after a run.
  FileTree Expected(const std::string& content) const;

  std::string root;         // `top`
  std::string destination;  // root/1/2/3/4/dest, not made yet
};
