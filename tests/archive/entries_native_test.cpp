// The entry walk over archives made by the writer (OpenSSL, zlib): what it
// writes, what it refuses, and what it reports as not written.
#include <unistd.h>

#include <functional>

#include "archive/Entries.h"
#include "archive/Run.h"
#include "base/DecompressionStream.h"
#include "base/Exception.h"
#include "archive/ExtractionFixture_native.h"
#include "support/HostileNames.h"
#include "archive/Paths.h"
#include "platform/Clock.h"

namespace {

using Files = std::set<std::string>;

std::vector<std::string> FailedNames(const TMainForm& form) {
  std::vector<std::string> names;
  for (const TFailedEntry& failed : form.FailedEntries) names.push_back(failed.Name);
  return names;
}

class Entries : public ExtractionTest {
 protected:
  // Opens the archive with the destination "out" (created) and walks it.
  void Extract(const dad::ArchiveSpec& spec) {
    layout_ = Open(form_, spec);
    form_.Password = spec.password;
    form_.Destination = Folder("out");
    ASSERT_TRUE(CreateFolderTree(form_.Destination));
    form_.DestinationExists = true;
    ExtractEntries(form_);
  }

  std::optional<std::string> Out(const std::string& relative) { return Content(Folder("out\\" + relative)); }

  TMainForm form_;
  dad::ArchiveLayout layout_;
};

TEST_F(Entries, WritesEveryEntryUnderTheDestination) {
  std::vector<dad::WriterEntry> entries = {
      StoredEntry("C:\\Docs\\Report\\a.txt", "alpha"),
      CompressedEntry("C:\\big.bin", NoiseBytes(200000, 12345)),  // several pieces of zlib input
      CompressedEntry("C:\\Docs\\text.txt", std::string(5000, 'x')),
      StoredEntry("C:\\Docs\\Empty\\none.txt", ""),  // no body: an empty file
      StoredEntry("C:\\First\\12msgevt.txt", "one"),
      StoredEntry("C:\\Second\\12MSGEVT.TXT", "two"),
      StoredEntry("C:\\run1.exe", "MZ1"),
      StoredEntry("D:\\run2.exe", "MZ2"),
      StoredEntry("C:\\Docs\\old.txt", "new content"),
  };
  entries[6].runAfter = entries[7].runAfter = true;
  ASSERT_TRUE(CreateFolderTree(Folder("out\\Docs")));
  TMemoryStream old;
  old.Write("older and longer content", 24);
  ASSERT_TRUE(old.SaveToFile(Folder("out\\Docs\\old.txt")));

  Extract(Spec(entries));

  EXPECT_TRUE(form_.FailedEntries.empty());
  EXPECT_EQ(Out("Docs\\Report\\a.txt"), "alpha");
  EXPECT_EQ(Out("big.bin"), NoiseBytes(200000, 12345));
  EXPECT_EQ(Out("Docs\\text.txt"), std::string(5000, 'x'));
  EXPECT_EQ(Out("Docs\\Empty\\none.txt"), "");
  EXPECT_EQ(Out("Docs\\old.txt"), "new content");
  EXPECT_EQ(FilesWritten(), (Files{"out/Docs/Report/a.txt", "out/big.bin", "out/Docs/text.txt",
                                   "out/Docs/Empty/none.txt", "out/First/12msgevt.txt", "out/Second/12MSGEVT.TXT",
                                   "out/run1.exe", "out/run2.exe", "out/Docs/old.txt"}));
  // The later of two entries wins, the file name compared without case.
  EXPECT_EQ(form_.MessageFilePath, Folder("out") + "\\Second\\12MSGEVT.TXT");
  EXPECT_EQ(form_.RunAfterPath, Folder("out") + "\\run2.exe");
  EXPECT_EQ(form_.ExtractedFolder, Folder("out") + "\\");
  EXPECT_EQ(form_.CurrentFileName, "old.txt");
}

// The reports of one walk, in order: the decryptor's counts and the inflating
// stream's positions, each with ProgressTotal as it stood then.
struct Report {
  bool inflating;
  int64_t count;
  int32_t total;
};
std::vector<Report> reports;
TMainForm* reportingForm = nullptr;

void RecordDecrypt(int32_t done) { reports.push_back({false, done, reportingForm->ProgressTotal}); }

// The body reports of an entry, from its 0 on: its name's come first.
std::vector<Report> BodyReports(size_t entry) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < reports.size(); ++i) {
    if (!reports[i].inflating && reports[i].count == 0) starts.push_back(i);
  }
  const size_t first = starts.at(2 * entry + 1);
  const size_t end = 2 * entry + 2 < starts.size() ? starts[2 * entry + 2] : reports.size();
  return std::vector<Report>(reports.begin() + first, reports.begin() + end);
}

// Entries many pieces long pass through whole, and each body reports as one
// decryption: its size as the total, 0 first, rising counts, the total last.
// A compressed body says once, at its start, that it is being inflated.
TEST_F(Entries, LargeEntriesPassThroughInPieces) {
  // The body copy also reports after every 30 ms of work; on a busy machine
  // those reports would come between the ones by size counted here. A clock
  // that stands still keeps to the reports by size.
  struct StoppedClock {
    StoppedClock() {
      platform::OverrideClock([] { return uint32_t{0}; });
    }
    ~StoppedClock() { platform::OverrideClock(nullptr); }
  } stoppedClock;
  const std::string noise = NoiseBytes((1 << 20) + 5, 12345), letters = NoiseLetters(3 << 20, 12345);
  reports.clear();
  reportingForm = &form_;
  form_.Hooks.DecryptProgress = RecordDecrypt;
  form_.Hooks.DecompressProgress = [](TDecompressionStream& stream) {
    reports.push_back({true, stream.Position(), reportingForm->ProgressTotal});
  };
  Extract(Spec({StoredEntry("C:\\stored.bin", noise), CompressedEntry("C:\\noise.bin", noise),
                CompressedEntry("C:\\letters.txt", letters)}));

  EXPECT_TRUE(form_.FailedEntries.empty());
  EXPECT_EQ(Out("stored.bin"), noise);
  EXPECT_EQ(Out("noise.bin"), noise);
  EXPECT_EQ(Out("letters.txt"), letters);
  for (size_t entry = 0; entry < 3; ++entry) {
    SCOPED_TRACE(entry);
    const int32_t size = layout_.entries[entry].encryptedSize;
    const std::vector<Report> body = BodyReports(entry);
    const bool compressed = entry > 0;
    ASSERT_GE(body.size(), 4u);
    EXPECT_LE(body.size(), 23u);
    EXPECT_EQ(body[1].inflating, compressed);
    if (compressed) {
      EXPECT_EQ(body[1].count, 0);
    }
    int64_t last = 0;
    for (size_t i = compressed ? 2 : 1; i < body.size(); ++i) {
      EXPECT_FALSE(body[i].inflating);
      EXPECT_GT(body[i].count, last);
      last = body[i].count;
    }
    EXPECT_EQ(last, size);
    for (const Report& report : body) EXPECT_EQ(report.total, size);
  }
}

TEST_F(Entries, AnEmptyTableWritesNothingButNamesTheFolder) {
  Extract(Spec({}));
  EXPECT_EQ(FilesWritten(), Files{});
  EXPECT_EQ(form_.ExtractedFolder, Folder("out") + "\\");
}

TEST_F(Entries, WithoutTheDestinationTheFilesGoToTheProgramFolder) {
  Open(form_, Spec({StoredEntry("C:\\Docs\\a.txt", "alpha")}));
  form_.Password = "geheim";
  form_.Destination = Folder("missing");
  form_.DestinationExists = false;
  ExtractEntries(form_);
  EXPECT_EQ(FilesWritten(), Files{"exe/Docs/a.txt"});
  EXPECT_EQ(form_.ExtractedFolder, form_.ExeFolder);
}

// The hostile-name corpus (support/HostileNames.h), the table the stub under
// Wine and dad extract run too.
TEST_F(Entries, HostileNamesAreRefusedAndNothingLandsOutsideTheDestination) {
  std::vector<dad::WriterEntry> entries;
  std::vector<std::string> refused;
  for (const HostileName& entry : HostileNameCorpus()) {
    entries.push_back(StoredEntry(entry.name, "x"));
    if (entry.writtenAs.empty()) refused.push_back(entry.name);
  }
  const SentinelTree tree(temp_->File("tree"));

  layout_ = Open(form_, Spec(entries));
  form_.Password = "geheim";
  form_.Destination = platform::headless::WindowsPath(tree.destination);
  ASSERT_TRUE(CreateFolderTree(form_.Destination));
  form_.DestinationExists = true;
  ExtractEntries(form_);

  EXPECT_EQ(FailedNames(form_), refused);
  for (const TFailedEntry& failed : form_.FailedEntries) EXPECT_NE(failed.Reason, "") << failed.Name;
  Files expected;
  for (const auto& file : tree.Expected("x")) expected.insert("tree/" + file.first);
  EXPECT_EQ(FilesWritten(), expected);
}

TEST_F(Entries, ADamagedTableStopsTheWalkBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    std::function<void(dad::ArchiveSpec&)> damage;
    Files left;  // what was written before the damage was met
  };
  auto second = [](std::function<void(dad::EntryOverrides&)> change) {
    return [change](dad::ArchiveSpec& spec) { change(spec.entries[1].overrides); };
  };
  const Case cases[] = {
      {"NameLength 0", second([](auto& o) { o.nameLength = 0; }), {"out/first.txt"}},
      {"NameLength negative", second([](auto& o) { o.nameLength = -16; }), {"out/first.txt"}},
      {"NameLength not whole blocks", second([](auto& o) { o.nameLength = 24; }), {"out/first.txt"}},
      {"NameLength past the table", second([](auto& o) { o.nameLength = 0x7FFFFFF0; }), {"out/first.txt"}},
      {"EncryptedSize negative", second([](auto& o) { o.encryptedSize = -16; }), {"out/first.txt"}},
      {"EncryptedSize past the table", second([](auto& o) { o.encryptedSize = 0x7FFFFFF0; }), {"out/first.txt"}},
      {"EntryCount beyond the table", [](auto& s) { s.overrides.entryCount = 0x7FFFFFFF; }, {}},
      {"TableLength before the file", [](auto& s) { s.overrides.tableLength = 0x7FFFFFF0; }, {}},
      {"TableLength 0", [](auto& s) { s.overrides.tableLength = 0; }, {}},
      {"TableLength negative", [](auto& s) { s.overrides.tableLength = -4; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_ = TMainForm();
    FreshFolder();
    dad::ArchiveSpec spec = Spec(
        {StoredEntry("C:\\first.txt", "1"), StoredEntry("C:\\second.txt", "2"), StoredEntry("C:\\third.txt", "3")});
    c.damage(spec);
    EXPECT_THROW(Extract(spec), Exception);
    EXPECT_EQ(FilesWritten(), c.left);
    EXPECT_EQ(form_.ExtractedFolder, "");
  }
}

// The size of noise whose zlib stream (as the writer makes it) has its check
// value begin exactly at the second 64 KiB piece boundary of the inflater's
// input, so that the last inflated byte is delivered before the check value is
// read.
size_t NoiseSizeWithCheckValueAtAPieceBoundary(const std::string& scratch) {
  constexpr int64_t kWanted = 2 * 65536 + 4;  // zlib stream size
  size_t size = 131000;
  for (int attempt = 0; attempt < 20; ++attempt) {
    dad::ArchiveSpec spec;
    spec.entries = {CompressedEntry("a", NoiseBytes(size, 12345))};
    const int64_t stored = dad::WriteArchive(spec, scratch).entries[0].storedSize;
    if (stored == kWanted) return size;
    size = static_cast<size_t>(static_cast<int64_t>(size) + kWanted - stored);
  }
  ADD_FAILURE() << "no noise size puts the check value at a piece boundary";
  return size;
}

constexpr int64_t kNoDamage = -1, kLastBlock = -2;

TEST_F(Entries, AnEntryThatCannotBeMadeWholeIsSkippedAndReported) {
  struct Case {
    const char* what;
    dad::WriterEntry bad;
    const char* reason;            // what dad shows for it
    int64_t damageAt = kNoDamage;  // a body offset whose 16 ciphertext bytes are overwritten
  };
  auto withPlainSize = [](dad::WriterEntry entry, int32_t plainSize, bool alsoStored) {
    entry.overrides.plainSize = plainSize;
    if (alsoStored) entry.overrides.storedSize = plainSize;
    return entry;
  };
  std::string deep = "C:\\";
  for (int i = 0; i < 30; ++i) deep += "folder" + std::to_string(10 + i) + "\\";
  const size_t noise = NoiseSizeWithCheckValueAtAPieceBoundary(temp_->File("scratch"));
  const Case cases[] = {
      {"damaged zlib header", CompressedEntry("C:\\bad.txt", std::string(3000, 'z')),
       "the zlib data is invalid (incorrect header check)", 0},
      // Deflated noise is stored as is: only the zlib check value can tell.
      {"damaged data inside", CompressedEntry("C:\\bad.txt", NoiseBytes(noise, 12345)),
       "the zlib data is invalid (incorrect data check)", 65536},
      // Much larger than a piece: most of the file is written before the
      // damage is seen, by the check value or by the inflater in mid-stream.
      {"damaged piece in a large entry, seen at its end", CompressedEntry("C:\\bad.txt", NoiseBytes(1 << 20, 12345)),
       "the zlib data is invalid (incorrect data check)", 8 * 65536},
      {"damaged piece in a large entry, seen where it lies",
       CompressedEntry("C:\\bad.txt", NoiseLetters(3 << 20, 12345)), "the zlib data is invalid", 8 * 65536},
      {"inflates short of PlainSize",
       withPlainSize(CompressedEntry("C:\\bad.txt", std::string(3000, 'z')), 3001, false),
       "the data ends before its stated size"},
      {"stored body short of PlainSize", withPlainSize(StoredEntry("C:\\bad.txt", "hello"), 17, true),
       "the data ends before its stated size"},
      {"no body but a PlainSize", withPlainSize(StoredEntry("C:\\bad.txt", ""), 5, true),
       "it has no body but states a size of 5"},
      {"compressed with PlainSize 0", withPlainSize(CompressedEntry("C:\\bad.txt", std::string(3000, 'z')), 0, false),
       "it is compressed but states no size"},
      {"negative PlainSize", withPlainSize(StoredEntry("C:\\bad.txt", "hello"), -1, true),
       "its stated size is negative"},
      // The data beyond PlainSize is cut, but it must still pass the check.
      {"damage beyond PlainSize",
       withPlainSize(CompressedEntry("C:\\bad.txt", NoiseLetters(100000, 12345)), 1000, false),
       "the data ends before the zlib check value", kLastBlock},
      {"folder beyond 255 characters", StoredEntry(deep + "bad.txt", "hello"),
       "its folders end beyond the 255th character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_ = TMainForm();
    FreshFolder();
    dad::ArchiveSpec spec = Spec({StoredEntry("C:\\before.txt", "1"), c.bad, StoredEntry("C:\\after.txt", "3")});
    layout_ = Open(form_, spec);
    if (c.damageAt != kNoDamage) {
      const int64_t at = c.damageAt == kLastBlock ? layout_.entries[1].encryptedSize - 16 : c.damageAt;
      dad::PatchFile(temp_->File("archive.exe"), layout_.entries[1].bodyOffset + at, dad::Bytes(16, 0x5A));
    }
    form_.Password = spec.password;
    form_.Destination = Folder("out");
    ASSERT_TRUE(CreateFolderTree(form_.Destination));
    form_.DestinationExists = true;
    ExtractEntries(form_);

    EXPECT_EQ(FailedNames(form_), std::vector<std::string>{c.bad.name});
    if (!form_.FailedEntries.empty()) {
      EXPECT_EQ(form_.FailedEntries[0].Reason.rfind(c.reason, 0), 0u) << form_.FailedEntries[0].Reason;
    }
    EXPECT_EQ(FilesWritten(), (Files{"out/after.txt", "out/before.txt"}));
    EXPECT_EQ(form_.ExtractedFolder, Folder("out") + "\\");
  }
}

// A compressed stream that goes on beyond PlainSize gives PlainSize bytes.
TEST_F(Entries, DataBeyondPlainSizeIsCut) {
  dad::WriterEntry entry = CompressedEntry("C:\\a.txt", std::string(3000, 'z'));
  entry.overrides.plainSize = 1000;
  Extract(Spec({entry}));
  EXPECT_EQ(Out("a.txt"), std::string(1000, 'z'));
}

// Either slash separates the steps of a stored name, for the folders too.
TEST_F(Entries, ForwardSlashesMakeFoldersToo) {
  Extract(Spec({StoredEntry("C:\\Docs/Sub/a.txt", "slash")}));
  EXPECT_EQ(FailedNames(form_), std::vector<std::string>{});
  EXPECT_EQ(Out("Docs\\Sub\\a.txt"), "slash");
}

TEST_F(Entries, AStoredEntryWithPlainSizeZeroReceivesTheWholePlaintext) {
  dad::WriterEntry entry = StoredEntry("C:\\a.txt", "hello");
  entry.overrides.plainSize = entry.overrides.storedSize = 0;
  Extract(Spec({entry}));
  // The decrypted body: the content and the zero bytes that complete its block.
  EXPECT_EQ(Out("a.txt"), "hello" + std::string(11, '\0'));
}

// A write that fails (here the disk is full) leaves the older file as it was,
// leaves no partial file behind, and the entry counts for nothing.
TEST_F(Entries, AFailedWriteKeepsTheOlderFileAndIsReported) {
  dad::WriterEntry message = StoredEntry("C:\\Docs\\12MSGevt.txt", "new message");
  message.runAfter = true;
  ASSERT_TRUE(CreateFolderTree(Folder("out\\Docs")));
  TMemoryStream old;
  old.Write("old", 3);
  ASSERT_TRUE(old.SaveToFile(Folder("out\\Docs\\12MSGevt.txt")));
  ASSERT_EQ(symlink("/dev/full", temp_->File("out/Docs/~.ombrix-part").c_str()), 0);

  // The message comes first: the part file is then free again for a.txt.
  Extract(Spec({message, StoredEntry("C:\\Docs\\a.txt", "alpha")}));

  EXPECT_EQ(FailedNames(form_), std::vector<std::string>{"C:\\Docs\\12MSGevt.txt"});
  EXPECT_EQ(form_.FailedEntries[0].Reason, "the file cannot be written whole");
  EXPECT_EQ(Out("Docs\\12MSGevt.txt"), "old");
  EXPECT_EQ(FilesWritten(), (Files{"out/Docs/a.txt", "out/Docs/12MSGevt.txt"}));
  EXPECT_FALSE(std::filesystem::is_symlink(temp_->File("out/Docs/~.ombrix-part")));
  EXPECT_EQ(form_.MessageFilePath, "");
  EXPECT_EQ(form_.RunAfterPath, "");
}

// The file written before the move must fit where the target fits.
TEST_F(Entries, ANameNearTheLengthLimitIsWritten) {
  const std::string name = std::string(250, 'n') + ".txt";
  Extract(Spec({StoredEntry("C:\\" + name, "long")}));
  EXPECT_EQ(FailedNames(form_), std::vector<std::string>{});
  EXPECT_EQ(Out(name), "long");
}

TEST_F(Entries, AFolderThatCannotBeMadeFailsEveryEntry) {
  TMemoryStream nothing;
  ASSERT_TRUE(nothing.SaveToFile(Folder("file")));
  Open(form_, Spec({StoredEntry("C:\\a.txt", "1"), StoredEntry("C:\\Docs\\b.txt", "2")}));
  form_.Password = "geheim";
  form_.Destination = Folder("file\\out");  // under a file
  form_.DestinationExists = true;
  ExtractEntries(form_);
  EXPECT_EQ(FailedNames(form_), (std::vector<std::string>{"C:\\a.txt", "C:\\Docs\\b.txt"}));
  EXPECT_EQ(FilesWritten(), Files{"file"});
}

}  // namespace
