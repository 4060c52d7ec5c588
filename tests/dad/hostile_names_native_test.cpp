// dad extract and test over the hostile-name corpus (support/HostileNames.h),
// the same table the stub runs under Wine: the good names are written, nothing
// lands outside DIR, and every name not written is named, in archive order.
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

// The corpus in one archive, every entry holding "x".
void WriteCorpusArchive(const std::string& archive) {
  ArchiveSpec corpus = FullArchiveSpec();
  for (const HostileName& entry : HostileNameCorpus()) {
    corpus.entries.push_back({entry.name, Bytes{'x'}, "", std::nullopt, false, {}});
  }
  WriteArchive(corpus, archive);
}

// On one thread (the extractor's walk) and on four workers, with the same
// report.
TEST(DadHostileNames, NothingLandsOutsideDirAndEveryNameNotWrittenIsListed) {
  TempFolder temp;
  const std::string archive = temp.File("archive.exe");
  WriteCorpusArchive(archive);
  std::vector<std::string> listed;
  for (const HostileName& entry : HostileNameCorpus()) {
    if (entry.writtenAs.empty()) listed.push_back("dad: " + archive + ": " + DisplayText(entry.name) + ": ");
  }
  std::string oneThread;
  for (const std::string jobs : {"1", "4"}) {
    SCOPED_TRACE("-j " + jobs);
    const SentinelTree tree(temp.File("sentinel-" + jobs));

    const dadtest::DadResult result =
        dadtest::RunDad({"extract", archive, "-p", "geheim", "-d", tree.destination, "-q", "-j", jobs});
    if (jobs == "1") oneThread = result.err;
    EXPECT_EQ(result.err, oneThread);

    EXPECT_EQ(result.status, kExitEntriesFailed);
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_EQ(lines.size(), listed.size()) << result.err;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(listed[i], 0), 0u) << lines[i];
    EXPECT_NE(result.err.find("evil-up1.txt: not written: refused name: '..' would leave the folder"), std::string::npos)
        << result.err;
    EXPECT_EQ(tree.Files(), tree.Expected("x"));
    for (const auto& file : std::filesystem::recursive_directory_iterator(temp.Path())) {
      EXPECT_EQ(file.path().filename().string().find("evil"), std::string::npos) << file.path();
    }
    // Where the names rooted at the host's / or /tmp would land.
    for (const char* path :
         {"/tmp/evil-posix.txt", "/tmp/evil-posix2.txt", "/tmp/evil-root-tmp.txt", "/evil-drive-z.txt"}) {
      EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
  }
}

// dad test judges the names as extract does: every name extract does not
// write is a failed entry.
TEST(DadHostileNames, TestCountsEveryNameNotWrittenAsFailed) {
  TempFolder temp;
  const std::string archive = temp.File("archive.exe");
  WriteCorpusArchive(archive);
  size_t refused = 0;
  for (const HostileName& entry : HostileNameCorpus()) refused += entry.writtenAs.empty();

  const std::string counted = std::to_string(refused) + " of " + std::to_string(HostileNameCorpus().size()) +
                              " entries failed";
  const dadtest::DadResult one = dadtest::RunDad({"test", archive, "-p", "geheim", "-j", "1"});
  const dadtest::DadResult four = dadtest::RunDad({"test", archive, "-p", "geheim", "-j", "4"});

  EXPECT_EQ(one.status, kExitEntriesFailed);
  EXPECT_NE(one.out.find(counted), std::string::npos) << one.out;
  EXPECT_EQ(four.status, one.status);
  EXPECT_EQ(four.out, one.out);
  EXPECT_EQ(four.err, one.err);
}

}  // namespace
}  // namespace dad
