// dad extract over the hostile-name corpus (support/HostileNames.h), the same
// table the stub runs under Wine: the good names are written, nothing lands
// outside DIR, and every name not written is named, in archive order.
#include <gtest/gtest.h>

#include "dad/ArchiveFile.h"
#include "dad/writer/ArchiveWriter.h"
#include "support/ArchiveFixture_native.h"
#include "support/HostileNames.h"
#include "support/TempFolder.h"
#include "DadTestSupport.h"

namespace dad {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DadHostileNames, NothingLandsOutsideDirAndEveryNameNotWrittenIsListed) {
  TempFolder temp;
  const std::string archive = temp.File("archive.exe");
  ArchiveSpec spec = FullArchiveSpec();
  std::vector<std::string> listed;
  for (const HostileName& entry : HostileNameCorpus()) {
    spec.entries.push_back({entry.name, Bytes{'x'}, "", std::nullopt, false, {}});
    if (entry.writtenAs.empty()) listed.push_back("dad: " + archive + ": " + DisplayText(entry.name) + ": ");
  }
  WriteArchive(spec, archive);
  const SentinelTree tree(temp.File("sentinel"));

  const dadtest::DadResult result = dadtest::RunDad({"extract", archive, "-p", "geheim", "-d", tree.destination, "-q"});

  EXPECT_EQ(result.status, kExitEntriesFailed);
  const std::vector<std::string> lines = Lines(result.err);
  ASSERT_EQ(lines.size(), listed.size()) << result.err;
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(listed[i], 0), 0u) << lines[i];
  EXPECT_EQ(tree.Files(), tree.Expected("x"));
  for (const auto& file : std::filesystem::recursive_directory_iterator(temp.Path())) {
    EXPECT_EQ(file.path().filename().string().find("evil"), std::string::npos) << file.path();
  }
}

}  // namespace
}  // namespace dad
