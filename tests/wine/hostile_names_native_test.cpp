// The hostile-name corpus (support/HostileNames.h) through the real stub, the
// table dad extract runs too: the good names are written, nothing lands outside
// the destination, and every name not written is named in the error box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/HostileNames.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

using HostileNames = WineTest;

// The box names ten entries at most, so the names not written are run ten at
// a time, each group in an archive of its own with all the good names.
constexpr size_t kNamesPerBox = 10;

TEST_F(HostileNames, NothingLandsOutsideTheDestinationAndTheBoxNamesEveryRefusal) {
  std::vector<std::vector<std::string>> groups;
  for (const HostileName& entry : HostileNameCorpus()) {
    if (!entry.writtenAs.empty()) continue;
    if (groups.empty() || groups.back().size() == kNamesPerBox) groups.emplace_back();
    groups.back().push_back(entry.name);
  }
  for (size_t group = 0; group < groups.size(); ++group) {
    SCOPED_TRACE("group " + std::to_string(group));
    dad::ArchiveSpec spec = PlainSpec();
    spec.entries.clear();
    std::string expectedBox = "Nicht alle Dateien konnten entpackt werden!";
    for (const HostileName& entry : HostileNameCorpus()) {
      const std::vector<std::string>& names = groups[group];
      const bool listed = std::find(names.begin(), names.end(), entry.name) != names.end();
      if (!listed && entry.writtenAs.empty()) continue;
      if (listed) expectedBox += "\r\n" + entry.name;
      dad::WriterEntry written;
      written.name = entry.name;
      written.content = dad::Bytes{'x'};
      spec.entries.push_back(written);
    }
    const SentinelTree tree(folder_.File("run-" + std::to_string(group)));
    if (group > 0) Ask("kill");  // the window of the group before stays open after its box
    ASSERT_EQ(OpenWindow(spec), "");

    EXPECT_EQ(ExtractExpectingErrorBox(tree.destination), expectedBox);
    EXPECT_EQ(tree.Files(), tree.Expected("x"));
  }
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder_.Path())) {
    EXPECT_EQ(file.path().filename().string().find("evil"), std::string::npos) << file.path();
  }
}

}  // namespace
}  // namespace wine
