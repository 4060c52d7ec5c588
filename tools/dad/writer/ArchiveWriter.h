// Writes an archive after a stub: the one place that makes archives, for dad
// pack and for the tests. It encrypts with OpenSSL's AES-256-CBC and hashes
// with OpenSSL's SHA-1, never with the extractor's own code, so that every
// round trip is checked against an independent implementation (in dad.exe,
// which links no OpenSSL, with Windows' own: WriterCrypto.h).
//
// File order after the stub (all integers signed 32-bit little-endian):
//
//   filler                         0-7 zero bytes: the file's length becomes a
//                                  multiple of 8, ready to be signed
//   EntryCount, entries            the entry table
//     entry: StoredSize PlainSize EncryptedSize RunAfterFlag, NameLength,
//            name ciphertext, body ciphertext
//   TableLength                    4 + every entry's 20 + NameLength + EncryptedSize
//   password digest                SHA-1, each 4-byte group reversed
//   notice, its length             an absent text is stored as length 0
//   link caption, its length
//   link URL, its length
//   info zlib data, block header   header: 0, PlainSize, CompressedSize, 0
//   logo zlib data, block header
//   appearance record              100 bytes
//   magic                          130261 plain, 920463 setup
//
// Names and bodies are separate CBC chains from a zero IV, keyed with the first
// 32 bytes of the prepared password (zero-padded), zero-padded to whole blocks.
//
// A stub that is a PE program gets the CheckSum of the whole file; a signed
// stub is copied without its certificate table, its directory 4 zeroed.
// The hardened form (docs/format.md): magic 261302 plain, 364029 setup; a KDF
// record (salt, Argon2id's m t p, check value) in place of the digest; names
// and bodies under the AES key split from the Argon2id output by HKDF-SHA256,
// each from its own IV; every entry followed by its HMAC-SHA256 tag.
//
// Broken archives for tests: every stored word can be overridden (the data
// stays as it would be), and PatchFile changes bytes afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dad/writer/WriterTypes.h"

namespace dad {

using Digest = std::array<uint8_t, 20>;

constexpr int32_t kMagicPlain = 130261;
constexpr int32_t kMagicSetup = 920463;
constexpr int32_t kMagicHardenedPlain = 261302;
constexpr int32_t kMagicHardenedSetup = 364029;

// Words to store in place of the computed ones.
struct EntryOverrides {
  std::optional<int32_t> storedSize, plainSize, encryptedSize, runAfterFlag, nameLength;
};

struct WriterEntry {
  std::string name;              // stored name, CP1252 bytes ("C:\\Docs\\a.txt")
  Bytes content;                 // used when sourcePath is empty
  std::string sourcePath;        // host file, read only while this entry is written
  std::optional<int> zlibLevel;  // none: stored; else a zlib level (0..9, -1 default)
  bool runAfter = false;
  EntryOverrides overrides;
  // With a level: stored after all when deflating does not make the body
  // smaller (already compressed data), so that no reader inflates it for
  // nothing. Off, a deflated body is kept unless it is exactly as large.
  bool storeUnlessSmaller = false;
};

// Header words by index: 0 (unread), 1 PlainSize, 2 CompressedSize, 3 (unread).
using BlockHeaderOverrides = std::array<std::optional<int32_t>, 4>;

struct TrailerOverrides {
  std::optional<int32_t> entryCount, tableLength;
  std::optional<Digest> digest;
  std::optional<int32_t> noticeLength, captionLength, urlLength;
  BlockHeaderOverrides infoHeader, logoHeader;
};

struct ArchiveSpec {
  Bytes stub;            // used when stubPath is empty
  std::string stubPath;  // host file
  std::vector<WriterEntry> entries;
  std::string password;                      // prepared password bytes
  std::string notice, linkCaption, linkUrl;  // empty: absent
  Bytes info, logo;                          // inflated bytes; empty: header words 0, no data
  int blockZlibLevel = 9;
  std::array<uint8_t, 100> appearance{};
  int32_t magic = kMagicPlain;  // the hardened form's own when `hardened` is set
  std::optional<HardenedSpec> hardened;
  bool alignToEight = true;  // the filler; off only for archives as older tools wrote them
  TrailerOverrides overrides;
};

// Where things landed, with the words as stored (overrides included).
struct EntryLayout {
  int64_t headerOffset = 0, nameOffset = 0, bodyOffset = 0;
  int32_t storedSize = 0, plainSize = 0, encryptedSize = 0, nameLength = 0;
  bool compressed = false;  // StoredSize differs from PlainSize as written
  int64_t tagOffset = 0;    // hardened: the entry's tag, after its body
};

struct ArchiveLayout {
  int64_t fileSize = 0;
  int64_t stubSize = 0;  // as copied
  bool stubSignatureRemoved = false;
  int64_t fillerSize = 0;
  int64_t tableOffset = 0;  // the EntryCount word
  int32_t tableLength = 0;  // as stored
  std::vector<EntryLayout> entries;
  // The tail distances a reader computes from the stored words.
  int32_t logoEnd = 0, infoEnd = 0, urlEnd = 0, captionEnd = 0, noticeEnd = 0;
  int64_t digestOffset = 0;  // hardened: the KDF record
};

// Creates or replaces `outputPath` (a host path). Holds at most one piece of
// an entry in memory. Raises WriterError, and then leaves no output file.
ArchiveLayout WriteArchive(const ArchiveSpec& spec, const std::string& outputPath);

// SHA-1 of the password in the archive's byte order.
Digest PasswordDigest(const std::string& password);

// The hardened form's magic for a plain or setup archive.
int32_t HardenedMagic(bool setup);

// Overwrites bytes of an existing file at `offset` (from the end when negative).
// Raises WriterError.
void PatchFile(const std::string& path, int64_t offset, const Bytes& bytes);

}  // namespace dad
