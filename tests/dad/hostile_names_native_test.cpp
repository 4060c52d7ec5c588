// dad extract and test over the hostile-name corpus (support/HostileNames.h),
// the same table the stub runs under Wine: the good names are written, nothing
// lands outside DIR, and every name not written is named, in archive order.
#include <gtest/gtest.h>

#include "dad/cli/ArchiveFile.h"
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
    EXPECT_NE(result.err.find("evil-up1.txt: not written: refused name: '..' would leave the folder"),
              std::string::npos)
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

  const std::string counted =
      std::to_string(refused) + " of " + std::to_string(HostileNameCorpus().size()) + " entries failed";
  const dadtest::DadResult one = dadtest::RunDad({"test", archive, "-p", "geheim", "-j", "1"});
  const dadtest::DadResult four = dadtest::RunDad({"test", archive, "-p", "geheim", "-j", "4"});

  EXPECT_EQ(one.status, kExitEntriesFailed);
  EXPECT_NE(one.out.find(counted), std::string::npos) << one.out;
  EXPECT_EQ(four.status, one.status);
  EXPECT_EQ(four.out, one.out);
  EXPECT_EQ(four.err, one.err);
}

// The entries a run names as failing, each as "NAME: REASON", in archive
// order; extract's "not written: " dropped.
std::vector<std::string> FailedEntries(const std::string& err, const std::string& archive) {
  std::vector<std::string> failed;
  const std::string prefix = "dad: " + archive + ": ", notWritten = "not written: ";
  for (std::string line : Lines(err)) {
    if (line.rfind(prefix, 0) != 0) continue;
    line.erase(0, prefix.size());
    const size_t at = line.find(notWritten);
    if (at != std::string::npos) line.erase(at, notWritten.size());
    failed.push_back(line);
  }
  return failed;
}

struct NamedEntry {
  enum Body { kWhole, kDamaged, kTampered };

  std::string name;
  Body body = kWhole;  // kDamaged cannot be read whole; kTampered (hardened) fails its tag
};

// The entries in an archive, of the hardened form when asked or when one is
// to be tampered with, every entry holding "x".
void WriteNamedArchive(const std::vector<NamedEntry>& entries, const std::string& archive, bool hardened = false) {
  ArchiveSpec spec = FullArchiveSpec();
  for (const NamedEntry& entry : entries) {
    EntryOverrides overrides;
    if (entry.body == NamedEntry::kDamaged) overrides.plainSize = 100;  // past the 1 byte stored
    if (hardened || entry.body == NamedEntry::kTampered) {
      spec.hardened = HardenedSpec{64, 1, 1, std::nullopt};
      spec.magic = HardenedMagic(false);
    }
    spec.entries.push_back({entry.name, Bytes{'x'}, "", std::nullopt, false, overrides});
  }
  const ArchiveLayout layout = WriteArchive(spec, archive);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].body == NamedEntry::kTampered) PatchFile(archive, layout.entries[i].tagOffset, Bytes(32, 0));
  }
}

dadtest::DadResult TestArchive(const std::string& archive, const char* jobs) {
  return dadtest::RunDad({"test", archive, "-p", "geheim", "-q", "-j", jobs});
}

// Sets of names that meet when written into an empty folder: dad test names
// the entries dad extract then fails, with extract's reasons and status, on
// one thread and on four, in both forms. A hardened entry replaces a file
// through a part file named after its index, which no stored name is in the
// way of.
TEST(DadHostileNames, TestFailsTheEntriesExtractFails) {
  std::vector<NamedEntry> corpus;
  size_t corpusRefused = 0;
  for (const HostileName& entry : HostileNameCorpus()) {
    corpus.push_back({entry.name});
    corpusRefused += entry.writtenAs.empty();
  }
  const auto damaged = NamedEntry::kDamaged, tampered = NamedEntry::kTampered;
  const struct {
    const char* what;
    std::vector<NamedEntry> entries;
    size_t failing, failingHardened;
  } cases[] = {
      {"the hostile corpus", corpus, corpusRefused, corpusRefused},
      {"a file where folders must be", {{"C:\\d\\x"}, {"C:\\d\\x\\in.txt"}, {"C:\\d\\x\\deeper\\in.txt"}}, 2, 2},
      {"a file not written where folders must be", {{"C:\\d\\x", damaged}, {"C:\\d\\x\\in.txt"}}, 1, 1},
      {"a tampered entry behind a file where its folder must be", {{"C:\\d\\x"}, {"C:\\d\\x\\in.txt", tampered}}, 1, 1},
      {"a folder where a file must be", {{"C:\\d\\y\\in.txt"}, {"C:\\d\\y"}}, 1, 1},
      {"a folder where a damaged file must be", {{"C:\\d\\y\\in.txt"}, {"C:\\d\\y", damaged}}, 1, 1},
      {"one file thrice, in two cases", {{"C:\\d\\a.txt"}, {"C:\\d\\a.txt"}, {"C:\\D\\A.TXT"}}, 0, 0},
      // Today's form replaces a file through "~.ombrix-part" beside it: a
      // folder of that name is in its way, a file of that name is taken away.
      {"a folder named like the part file of a file replaced",
       {{"C:\\d\\~.ombrix-part\\z.txt"}, {"C:\\d\\f.txt"}, {"C:\\d\\f.txt"}},
       1,
       0},
      {"a file named like the part file of a file replaced",
       {{"C:\\d\\~.ombrix-part"}, {"C:\\d\\f.txt"}, {"C:\\d\\f.txt"}, {"C:\\d\\~.ombrix-part\\z.txt"}},
       0,
       1},
      {"a refused name before a file where a folder must be",
       {{"C:\\..\\evil.txt"}, {"C:\\e\\x"}, {"C:\\e\\x\\in.txt"}},
       2,
       2},
  };
  for (const auto& c : cases) {
    for (const bool hardened : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (hardened ? ", hardened" : ""));
      TempFolder temp;
      const std::string archive = temp.File("archive.exe");
      WriteNamedArchive(c.entries, archive, hardened);

      const dadtest::DadResult extracted =
          dadtest::RunDad({"extract", archive, "-p", "geheim", "-d", temp.File("out"), "-q", "-j", "1"});
      const std::vector<std::string> failed = FailedEntries(extracted.err, archive);
      EXPECT_EQ(failed.size(), hardened ? c.failingHardened : c.failing) << extracted.err;
      for (const char* jobs : {"1", "4"}) {
        const dadtest::DadResult tested = TestArchive(archive, jobs);
        EXPECT_EQ(FailedEntries(tested.err, archive), failed) << "-j " << jobs;
        EXPECT_EQ(tested.status, extracted.status) << "-j " << jobs;
      }
    }
  }
}

// Windows takes X and x for one name, so a file X is in the way of the folder
// x. (This host's file system keeps them apart: dad extract writes both here.)
TEST(DadHostileNames, TestComparesNamesAsWindowsDoes) {
  TempFolder temp;
  const std::string archive = temp.File("archive.exe");
  WriteNamedArchive({{"C:\\d\\X"}, {"C:\\d\\x\\in.txt"}}, archive);

  const dadtest::DadResult tested = TestArchive(archive, "1");

  EXPECT_EQ(tested.status, kExitEntriesFailed);
  EXPECT_EQ(FailedEntries(tested.err, archive),
            std::vector<std::string>{"C:\\d\\x\\in.txt: the file cannot be created"});
}

}  // namespace
}  // namespace dad
