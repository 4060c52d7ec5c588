#include "dad/writer/ArchiveWriter.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "dad/writer/WriterCodecs.h"
#include "dad/writer/WriterCrypto.h"
#include "dad/writer/WriterFiles.h"
#include "dad/writer/WriterPe.h"
#include "dad/writer/WriterKeys.h"

namespace dad {

namespace {

constexpr size_t kPieceSize = 1 << 20;

int32_t CheckedWord(int64_t value, const std::string& what) {
  if (value < 0 || value > std::numeric_limits<int32_t>::max()) {
    throw WriterError(what + " does not fit a 32-bit length (" + std::to_string(value) + " bytes)");
  }
  return static_cast<int32_t>(value);
}

// Tail distances are 32-bit sums that a reader lets wrap around.
int32_t WrappingSum(int32_t a, int32_t b, int32_t c) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b) + static_cast<uint32_t>(c));
}

// The name followed by zero bytes to the end of its last block; at least one
// block, since a name length of 0 means something else to a reader.
Bytes NamePlaintext(const std::string& name) {
  Bytes plain(name.begin(), name.end());
  plain.resize(std::max<size_t>(16, (plain.size() + 15) / 16 * 16), 0);
  return plain;
}

struct BodyWords {
  int64_t stored = 0, plain = 0, encrypted = 0;
};

// Encrypts the source (deflated first when a level is given) from the output's
// position on. An empty source has no body at all.
BodyWords WriteBody(SourceReader& source, std::optional<int> level, const AesKey& key, const AesIv& iv,
                    OutputFile& out) {
  BodyWords words;
  if (source.Size() == 0) return words;
  CbcEncryptor encryptor(key, iv, out);
  std::optional<Deflater> deflater;
  if (level) {
    deflater.emplace(*level, [&](const uint8_t* data, size_t size) { encryptor.Update(data, size); });
  }
  std::vector<uint8_t> piece(kPieceSize);
  while (size_t n = source.Read(piece.data(), piece.size())) {
    if (deflater) {
      deflater->Update(piece.data(), n);
    } else {
      encryptor.Update(piece.data(), n);
    }
    words.plain += static_cast<int64_t>(n);
  }
  if (deflater) deflater->Finish();
  words.stored = encryptor.PlainCount();
  words.encrypted = encryptor.Finish();
  return words;
}

// Hardened: the tag over the entry's index, EntryCount and its bytes as
// written, from its first header word to the end of its body, after it.
void WriteEntryTag(const WriterKeys& keys, int32_t index, int32_t entryCount, OutputFile& out, EntryLayout& layout) {
  const int64_t end = out.Position();
  HmacSha256 tag(keys.tag.data(), keys.tag.size());
  const Bytes words[] = {WordBytes(index), WordBytes(entryCount)};
  for (const Bytes& word : words) tag.Update(word.data(), word.size());
  out.ReadBack(layout.headerOffset, end - layout.headerOffset,
               [&](const uint8_t* data, size_t size) { tag.Update(data, size); });
  layout.tagOffset = end;
  const Sha256Digest digest = tag.Finish();
  out.Write(digest.data(), digest.size());
}

EntryLayout WriteEntry(const WriterEntry& entry, const WriterKeys& keys, int32_t index, OutputFile& out) {
  const AesKey& key = keys.cipher;
  EntryLayout layout;
  const EntryOverrides& overrides = entry.overrides;
  layout.headerOffset = out.Position();
  out.Write(Bytes(16, 0));

  Bytes name = NamePlaintext(entry.name);
  layout.nameLength = overrides.nameLength.value_or(CheckedWord(static_cast<int64_t>(name.size()), "name"));
  out.WriteWord(layout.nameLength);
  layout.nameOffset = out.Position();
  CbcEncryptor nameEncryptor(key, EntryIv(keys, 0, index), out);
  nameEncryptor.Update(name.data(), name.size());
  nameEncryptor.Finish();

  layout.bodyOffset = out.Position();
  SourceReader source(entry.content, entry.sourcePath);
  CheckedWord(source.Size(), entry.name);
  const AesIv bodyIv = EntryIv(keys, 1, index);
  BodyWords body = WriteBody(source, entry.zlibLevel, key, bodyIv, out);
  const bool notSmaller = entry.storeUnlessSmaller ? body.stored >= body.plain : body.stored == body.plain;
  if (entry.zlibLevel && body.plain > 0 && notSmaller) {
    // A reader takes equal sizes for a stored entry, so such a body is stored
    // in any case. The stored body is never longer than the deflated one: it
    // is written in its place, and what the deflated one wrote beyond it cut.
    out.SeekTo(layout.bodyOffset);
    source.Rewind();
    body = WriteBody(source, std::nullopt, key, bodyIv, out);
    out.TruncateHere();
  }
  int64_t end = out.Position();

  layout.storedSize = overrides.storedSize.value_or(CheckedWord(body.stored, entry.name));
  layout.plainSize = overrides.plainSize.value_or(CheckedWord(body.plain, entry.name));
  layout.encryptedSize = overrides.encryptedSize.value_or(CheckedWord(body.encrypted, entry.name));
  layout.compressed = layout.storedSize != layout.plainSize;
  out.SeekTo(layout.headerOffset);
  out.WriteWord(layout.storedSize);
  out.WriteWord(layout.plainSize);
  out.WriteWord(layout.encryptedSize);
  out.WriteWord(overrides.runAfterFlag.value_or(entry.runAfter ? 1 : 0));
  out.SeekTo(end);
  return layout;
}

int32_t StoredEntryCount(const ArchiveSpec& spec) {
  return spec.overrides.entryCount.value_or(CheckedWord(static_cast<int64_t>(spec.entries.size()), "entry count"));
}

void WriteEntryTable(const ArchiveSpec& spec, const WriterKeys& keys, OutputFile& out, ArchiveLayout& layout) {
  layout.tableOffset = out.Position();
  const int32_t entryCount = StoredEntryCount(spec);
  out.WriteWord(entryCount);
  for (size_t i = 0; i < spec.entries.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i);
    layout.entries.push_back(WriteEntry(spec.entries[i], keys, index, out));
    if (keys.hardened) WriteEntryTag(keys, index, entryCount, out, layout.entries.back());
  }
  int64_t length = out.Position() - layout.tableOffset;
  layout.tableLength = spec.overrides.tableLength.value_or(CheckedWord(length, "entry table"));
  out.WriteWord(layout.tableLength);
}

// Writes the text and its length word; returns the length as stored.
int32_t WriteText(const std::string& text, std::optional<int32_t> lengthOverride, OutputFile& out) {
  out.Write(text.data(), text.size());
  int32_t length = lengthOverride.value_or(CheckedWord(static_cast<int64_t>(text.size()), "text"));
  out.WriteWord(length);
  return length;
}

// A block's zlib data; none for an absent block.
Bytes BlockData(const Bytes& plain, int level) { return plain.empty() ? Bytes() : Compress(plain, level); }

// Writes the zlib data and the block header; returns the CompressedSize as stored.
int32_t WriteBlock(const Bytes& plain, const Bytes& data, const BlockHeaderOverrides& overrides, OutputFile& out) {
  out.Write(data);
  const int32_t words[4] = {0, CheckedWord(static_cast<int64_t>(plain.size()), "block"),
                            CheckedWord(static_cast<int64_t>(data.size()), "block"), 0};
  for (int i = 0; i < 4; ++i) out.WriteWord(overrides[i].value_or(words[i]));
  return overrides[2].value_or(words[2]);
}

struct BlockBytes {
  Bytes info, logo;
};

// Everything after the TableLength word: the digest or the KDF record, the
// texts, the blocks, the appearance record and the magic.
int64_t TrailerSize(const ArchiveSpec& spec, const Bytes& passwordRecord, const BlockBytes& blocks) {
  return static_cast<int64_t>(passwordRecord.size()) +
         static_cast<int64_t>(spec.notice.size() + spec.linkCaption.size() + spec.linkUrl.size()) + 3 * 4 +
         static_cast<int64_t>(blocks.info.size() + blocks.logo.size()) + 2 * 16 + 100 + 4;
}

// The zero bytes between the stub and the entry table that make the file a
// multiple of 8 long, so that a signer pads nothing and removing the
// signature gives back this very file. Names and bodies are whole AES blocks,
// so the table's length modulo 8 follows from the count of entries alone:
// the count word, 20 bytes of words per entry, the TableLength word.
int64_t FillerSize(int64_t stubSize, size_t entryCount, int64_t trailerSize) {
  const int64_t tableWords = 4 + 20 * static_cast<int64_t>(entryCount % 8) + 4;
  return (8 - (stubSize + tableWords + trailerSize) % 8) % 8;
}

void WriteTrailer(const ArchiveSpec& spec, const Bytes& passwordRecord, const BlockBytes& blocks, OutputFile& out,
                  ArchiveLayout& layout) {
  const TrailerOverrides& overrides = spec.overrides;
  layout.digestOffset = out.Position();
  out.Write(passwordRecord);
  int32_t noticeLength = WriteText(spec.notice, overrides.noticeLength, out);
  int32_t captionLength = WriteText(spec.linkCaption, overrides.captionLength, out);
  int32_t urlLength = WriteText(spec.linkUrl, overrides.urlLength, out);
  int32_t infoSize = WriteBlock(spec.info, blocks.info, overrides.infoHeader, out);
  int32_t logoSize = WriteBlock(spec.logo, blocks.logo, overrides.logoHeader, out);
  out.Write(spec.appearance.data(), spec.appearance.size());
  out.WriteWord(spec.magic);

  layout.logoEnd = WrappingSum(120, logoSize, 0);
  layout.infoEnd = WrappingSum(layout.logoEnd, 16, infoSize);
  layout.urlEnd = WrappingSum(layout.infoEnd, 4, urlLength);
  layout.captionEnd = WrappingSum(layout.urlEnd, 4, captionLength);
  layout.noticeEnd = WrappingSum(layout.captionEnd, 4, noticeLength);
}

}  // namespace

ArchiveLayout WriteArchive(const ArchiveSpec& spec, const std::string& outputPath) {
  ArchiveLayout layout;
  OutputFile out(outputPath);
  try {
    SourceReader stub(spec.stub, spec.stubPath);
    const StubHeader header = InspectStub(stub);
    layout.stubSignatureRemoved = header.certificateTableOffset != 0;
    layout.stubSize = CopySource(stub, out, layout.stubSignatureRemoved ? header.certificateTableOffset : stub.Size());
    Bytes passwordRecord;
    WriterKeys keys;
    if (spec.hardened) {
      Salt salt{};
      if (spec.hardened->salt) {
        salt = *spec.hardened->salt;
      } else {
        RandomBytes(salt.data(), salt.size());
      }
      keys = HardenedKeys(spec.password, *spec.hardened, salt);
      passwordRecord = KdfRecord(keys, *spec.hardened, salt, StoredEntryCount(spec), spec.magic);
    } else {
      keys = PlainKeys(spec.password);
      const Digest digest = spec.overrides.digest.value_or(PasswordDigest(spec.password));
      passwordRecord.assign(digest.begin(), digest.end());
    }
    const BlockBytes blocks{BlockData(spec.info, spec.blockZlibLevel), BlockData(spec.logo, spec.blockZlibLevel)};
    if (spec.alignToEight) {
      layout.fillerSize = FillerSize(layout.stubSize, spec.entries.size(), TrailerSize(spec, passwordRecord, blocks));
      out.Write(Bytes(static_cast<size_t>(layout.fillerSize), 0));
    }
    WriteEntryTable(spec, keys, out, layout);
    WriteTrailer(spec, passwordRecord, blocks, out, layout);
    layout.fileSize = out.Position();
    if (layout.stubSignatureRemoved) {
      out.SeekTo(header.securityEntryOffset);
      out.Write(Bytes(8, 0));
    }
    out.Close();
    if (header.checkSumOffset >= 0) {
      PatchFile(outputPath, header.checkSumOffset,
                WordBytes(static_cast<int32_t>(PeCheckSum(outputPath, header.checkSumOffset))));
    }
  } catch (const WriterError&) {
    // Half an archive would still start like a program: leave none behind.
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::u8path(outputPath), ignored);
    throw;
  }
  return layout;
}

Digest PasswordDigest(const std::string& password) {
  const Sha1Digest standard = Sha1(password.data(), password.size());
  Digest stored;
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = standard[i / 4 * 4 + 3 - i % 4];
  return stored;
}

int32_t HardenedMagic(bool setup) { return setup ? kMagicHardenedSetup : kMagicHardenedPlain; }

void PatchFile(const std::string& path, int64_t offset, const Bytes& bytes) {
  std::FILE* file = OpenHostFile(path, "r+b");
  bool done = file && fseeko(file, static_cast<off_t>(offset), offset < 0 ? SEEK_END : SEEK_SET) == 0 &&
              std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && std::fclose(file) != 0) done = false;
  if (!done) throw WriterError("cannot patch " + path);
}

}  // namespace dad
