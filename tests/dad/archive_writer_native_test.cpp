// The archive writer's entry table, taken apart with the extractor's own
// decryptor and inflating stream: two independent implementations must agree.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "base/DecompressionStream.h"
#include "crypto/DecryptStream.h"
#include "crypto/PasswordPreparation.h"
#include "dad/writer/ArchiveWriter.h"
#include "dad/writer/WriterCodecs.h"
#include "support/Noise.h"
#include "support/TempFolder.h"

namespace {

using dad::Bytes;

Bytes ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int32_t WordAt(const Bytes& file, int64_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | file[offset + i];
  return static_cast<int32_t>(value);
}

Bytes Decrypt(const Bytes& file, int64_t offset, int32_t size, const std::string& password) {
  TMemoryStream source, plain;
  source.Write(file.data() + offset, size);
  DecryptStream(source, 0, MakeKeyBlock(password), TAesBlock{}, plain, nullptr);
  return plain.Bytes();
}

Bytes Inflate(const Bytes& zlib) {
  TMemoryStream source;
  source.Write(zlib.data(), static_cast<int32_t>(zlib.size()));
  source.SetPosition(0);
  TDecompressionStream inflater(source);
  Bytes plain, piece(65536);
  while (int32_t n = inflater.Read(piece.data(), static_cast<int32_t>(piece.size()))) {
    plain.insert(plain.end(), piece.begin(), piece.begin() + n);
  }
  EXPECT_TRUE(inflater.Finished());
  return plain;
}

// Text that compresses, with a little noise so that zlib has work to do.
Bytes Prose(size_t size, uint32_t seed) {
  const std::string words[] = {"Archiv ", "Datei ", "Ordner ",
                               "Gr\xFC\xDF"
                               "e ",
                               "und "};
  NoiseSource random(seed);
  Bytes text;
  while (text.size() < size) {
    const std::string& word = words[random.Below(5)];
    text.insert(text.end(), word.begin(), word.end());
    if (random.Below(7) == 0) text.push_back(random.Byte());
  }
  text.resize(size);
  return text;
}

struct Expected {
  std::string name;
  Bytes content;
};

// Checks one entry at its layout against what it was written from.
void ExpectEntry(const Bytes& file, const dad::EntryLayout& entry, const Expected& want, const std::string& password) {
  SCOPED_TRACE(want.name);
  const int64_t h = entry.headerOffset;
  EXPECT_EQ(WordAt(file, h), entry.storedSize);
  EXPECT_EQ(WordAt(file, h + 4), entry.plainSize);
  EXPECT_EQ(WordAt(file, h + 8), entry.encryptedSize);
  EXPECT_EQ(WordAt(file, h + 16), entry.nameLength);
  EXPECT_EQ(entry.nameOffset, h + 20);
  EXPECT_EQ(entry.bodyOffset, entry.nameOffset + entry.nameLength);
  EXPECT_EQ(entry.plainSize, static_cast<int32_t>(want.content.size()));

  // The name and its zero bytes fill whole blocks, at least one.
  Bytes name = Decrypt(file, entry.nameOffset, entry.nameLength, password);
  Bytes paddedName(want.name.begin(), want.name.end());
  paddedName.resize(std::max<size_t>(16, (want.name.size() + 15) / 16 * 16));
  EXPECT_EQ(name, paddedName);

  if (want.content.empty()) {
    EXPECT_EQ(entry.encryptedSize, 0);
    EXPECT_EQ(entry.storedSize, 0);
    return;
  }
  EXPECT_EQ(entry.encryptedSize, (entry.storedSize + 15) / 16 * 16);
  Bytes body = Decrypt(file, entry.bodyOffset, entry.encryptedSize, password);
  Bytes data(body.begin(), body.begin() + entry.storedSize);
  EXPECT_EQ(Bytes(body.begin() + entry.storedSize, body.end()), Bytes(body.size() - entry.storedSize, 0));
  EXPECT_EQ(entry.compressed ? Inflate(data) : data, want.content);
}

TEST(ArchiveWriter, EntryTableHoldsWhatTheExtractorDecrypts) {
  TempFolder folder;
  const Bytes stub = {'M', 'Z', 0, 1, 2, 3};
  WriteWholeFile(folder.File("stub.exe"), stub);
  // Larger than the writer's 1 MiB pieces, read from a file.
  const Bytes big = Prose(3 << 20, 7);
  WriteWholeFile(folder.File("big.txt"), big);

  dad::ArchiveSpec spec;
  spec.stubPath = folder.File("stub.exe");
  spec.password = std::string("ein langes Passwort mit mehr als 32 Bytes\0!", 43);
  const std::vector<Expected> expected = {
      {"C:\\Docs\\Report\\a.txt", Prose(100000, 1)},
      {"b.bin", Bytes{1, 2, 3, 0, 5}},
      {"0123456789abcdef", Bytes(16, 'x')},  // a name of one whole block
      {"C:\\leer.txt", {}},
      {"", {9}},
      {"big.txt", big},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    dad::WriterEntry entry;
    entry.name = expected[i].name;
    entry.content = expected[i].content;
    entry.zlibLevel = i % 2 == 0 ? std::optional<int>(9) : std::nullopt;
    entry.runAfter = i == 1;
    spec.entries.push_back(entry);
  }
  spec.entries.back().content.clear();
  spec.entries.back().sourcePath = folder.File("big.txt");
  spec.entries.back().zlibLevel = 1;

  const std::string path = folder.File("archive.exe");
  dad::ArchiveLayout layout = dad::WriteArchive(spec, path);
  const Bytes file = ReadWholeFile(path);

  ASSERT_EQ(static_cast<int64_t>(file.size()), layout.fileSize);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), stub);
  EXPECT_EQ(layout.stubSize, 6);
  // Zero bytes between the stub and the table make the file a multiple of 8
  // long; the table is found from the end, so readers skip them.
  EXPECT_EQ(layout.fileSize % 8, 0);
  EXPECT_LT(layout.fillerSize, 8);
  EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 6 + layout.fillerSize), Bytes(layout.fillerSize, 0));
  EXPECT_EQ(layout.tableOffset, 6 + layout.fillerSize);
  EXPECT_EQ(WordAt(file, layout.tableOffset), 6);  // EntryCount
  ASSERT_EQ(layout.entries.size(), expected.size());
  int64_t next = layout.tableOffset + 4;
  int64_t tableLength = 4;
  for (size_t i = 0; i < expected.size(); ++i) {
    const dad::EntryLayout& entry = layout.entries[i];
    EXPECT_EQ(entry.headerOffset, next);
    ExpectEntry(file, entry, expected[i], spec.password);
    EXPECT_EQ(WordAt(file, entry.headerOffset + 12), i == 1 ? 1 : 0);  // RunAfterFlag
    next = entry.bodyOffset + entry.encryptedSize;
    tableLength += 20 + entry.nameLength + entry.encryptedSize;
  }
  EXPECT_TRUE(layout.entries[0].compressed);
  EXPECT_FALSE(layout.entries[1].compressed);
  EXPECT_TRUE(layout.entries[5].compressed);
  EXPECT_EQ(layout.tableLength, tableLength);
  EXPECT_EQ(WordAt(file, next), tableLength);
  EXPECT_EQ(layout.digestOffset, next + 4);
  // The trailer of an archive without texts and blocks: 20 + 3 * 4 + 2 * 16 + 100 + 4.
  EXPECT_EQ(layout.fileSize, layout.digestOffset + 168);
  EXPECT_EQ(layout.noticeEnd, 120 + 16 + 12);
}

// FIPS 180-4's first example, "abc": a9993e36 4706816a ba3e2571 7850c26c
// 9cd0d89d, each word stored least significant byte first.
TEST(ArchiveWriter, DigestIsSha1WithEachWordReversed) {
  dad::Digest digest = dad::PasswordDigest("abc");
  const dad::Digest want = {0x36, 0x3e, 0x99, 0xa9, 0x6a, 0x81, 0x06, 0x47, 0x71, 0x25,
                            0x3e, 0xba, 0x6c, 0xc2, 0x50, 0x78, 0x9d, 0xd8, 0xd0, 0x9c};
  EXPECT_EQ(digest, want);
}

// Equal StoredSize and PlainSize mean "not compressed" to a reader, so a zlib
// stream exactly as long as its data cannot be stored as such.
TEST(ArchiveWriter, ZlibStreamAsLongAsItsDataIsStoredUncompressed) {
  // Noise costs zlib a few bytes more than it holds; a run of one letter
  // saves bytes: somewhere along a growing run the two balance.
  Bytes content;
  const Bytes noise = NoiseVector(200, 99);
  for (size_t run = 0; run < 200 && content.empty(); ++run) {
    Bytes candidate = noise;
    candidate.resize(noise.size() + run, 'a');
    if (dad::Compress(candidate, 9).size() == candidate.size()) content = candidate;
  }
  ASSERT_FALSE(content.empty()) << "no content found whose zlib stream is as long as itself";

  TempFolder folder;
  dad::ArchiveSpec spec;
  spec.password = "pw";
  spec.entries.push_back({"tie.bin", content, "", 9, false, {}});
  const std::string path = folder.File("tie.exe");
  dad::ArchiveLayout layout = dad::WriteArchive(spec, path);
  EXPECT_FALSE(layout.entries[0].compressed);
  ExpectEntry(ReadWholeFile(path), layout.entries[0], {"tie.bin", content}, spec.password);
}

// Each override changes its own four bytes and nothing else.
TEST(ArchiveWriter, OverridesReplaceOnlyTheirWord) {
  TempFolder folder;
  dad::ArchiveSpec spec;
  spec.stub = {'M', 'Z'};
  spec.password = "pw";
  spec.notice = "n";
  spec.linkCaption = "c";
  spec.linkUrl = "u";
  spec.info = {'{', '}'};
  spec.logo = {'B', 'M'};
  spec.entries.push_back({"a.txt", Prose(1000, 5), "", 6, false, {}});
  const dad::ArchiveLayout plain = dad::WriteArchive(spec, folder.File("plain.exe"));

  spec.entries[0].overrides = {-1, -2, -3, 0x100, 5};
  spec.overrides.entryCount = -4;
  spec.overrides.tableLength = -5;
  spec.overrides.digest = dad::Digest{};
  spec.overrides.noticeLength = -6;
  spec.overrides.captionLength = -7;
  spec.overrides.urlLength = -8;
  spec.overrides.infoHeader = {-9, -10, -11, -12};
  spec.overrides.logoHeader = {-13, -14, -15, -16};
  const std::string path = folder.File("damaged.exe");
  dad::ArchiveLayout damaged = dad::WriteArchive(spec, path);
  dad::PatchFile(path, -4, dad::WordBytes(-17));  // the magic, from the end

  const Bytes a = ReadWholeFile(folder.File("plain.exe")), b = ReadWholeFile(path);
  ASSERT_EQ(a.size(), b.size());
  const int64_t size = plain.fileSize, h = plain.entries[0].headerOffset;
  std::set<int64_t> overridden = {h, h + 4, h + 8, h + 12, h + 16, plain.tableOffset, plain.digestOffset - 4};
  for (int64_t i = 0; i < 20; i += 4) overridden.insert(plain.digestOffset + i);
  for (int64_t tail : {int64_t{plain.captionEnd} + 4, int64_t{plain.urlEnd} + 4, int64_t{plain.infoEnd} + 4}) {
    overridden.insert(size - tail);
  }
  for (int64_t i = 0; i < 16; i += 4) {
    overridden.insert(size - plain.logoEnd - 16 + i);
    overridden.insert(size - 120 + i);
  }
  overridden.insert(size - 4);
  // Every changed byte lies in an overridden word (a word may keep some of its
  // bytes); a few words show that the overrides landed.
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    auto word = overridden.upper_bound(static_cast<int64_t>(i));
    EXPECT_TRUE(word != overridden.begin() && static_cast<int64_t>(i) - *std::prev(word) < 4) << "offset " << i;
  }
  EXPECT_EQ(WordAt(b, h + 16), 5);
  EXPECT_EQ(WordAt(b, plain.tableOffset), -4);
  EXPECT_EQ(WordAt(b, size - 4), -17);
  EXPECT_EQ(WordAt(b, size - 120 + 8), -15);
  // The layout reports the words as stored and the tail distances they give.
  EXPECT_EQ(damaged.entries[0].encryptedSize, -3);
  EXPECT_EQ(damaged.tableLength, -5);
  EXPECT_EQ(damaged.logoEnd, 120 - 15);
  EXPECT_EQ(damaged.noticeEnd, 120 - 15 + 16 - 11 + 4 - 8 + 4 - 7 + 4 - 6);
}

TEST(ArchiveWriter, UnreadableSourcesAndUnwritableOutputsRaise) {
  TempFolder folder;
  dad::ArchiveSpec missingStub;
  missingStub.stubPath = folder.File("no-stub.exe");
  dad::ArchiveSpec missingSource;
  missingSource.entries.push_back({"a", {}, folder.File("no-source.txt"), std::nullopt, false, {}});
  EXPECT_THROW(dad::WriteArchive(missingStub, folder.File("a.exe")), dad::WriterError);
  EXPECT_THROW(dad::WriteArchive(missingSource, folder.File("b.exe")), dad::WriterError);
  EXPECT_FALSE(std::ifstream(folder.File("b.exe")).is_open());  // no half archive left
  EXPECT_THROW(dad::WriteArchive(dad::ArchiveSpec(), folder.File("no/such/folder.exe")), dad::WriterError);
  EXPECT_THROW(dad::PatchFile(folder.File("missing.exe"), 0, {1}), dad::WriterError);
}

}  // namespace
