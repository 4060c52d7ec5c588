// The archive's bytes: where each item of the trailer lies, the block and
// entry headers, and the appearance record. All integers are signed 32-bit
// little-endian (platform/ByteOrder.h).
//
// The trailer is read from the end of the archive backwards: the end of the
// program file, or of what a signature covers (archive/ArchiveEnd.h). Items in
// file order (S = that end; each item starts at S - tail distance):
//
//   entry table            TableLength         NoticeEnd + 24 + TableLength
//   TableLength            4                   NoticeEnd + 24
//   password digest        20                  NoticeEnd + 20
//   notice text            NoticeLength        NoticeEnd
//   notice length          4                   CaptionEnd + 4
//   link caption text      CaptionLength       CaptionEnd
//   link caption length    4                   UrlEnd + 4
//   link URL text          UrlLength           UrlEnd
//   link URL length        4                   InfoEnd + 4
//   info data (zlib)       CompressedSize      InfoEnd
//   info block header      16                  LogoEnd + 16
//   logo data (zlib)       CompressedSize      LogoEnd
//   logo block header      16                  120
//   appearance record      100                 104
//   magic                  4                   4
//
// Each *End is the tail distance of the item's first byte, worked out from the
// stored lengths; the next item's distance is counted from it.
//
// The entry table, in file order:
//
//   EntryCount                      4
//   per entry:
//     StoredSize PlainSize          4 + 4
//     EncryptedSize RunAfterFlag    4 + 4
//     NameLength                    4
//     name ciphertext               NameLength     (a positive multiple of 16)
//     body ciphertext               EncryptedSize  (0: no body)
//
// Names and bodies are separate AES-256 CBC chains from a zero IV, keyed with
// the key block of the password. A name is its plaintext up to the first zero
// byte. An entry is compressed (a zlib stream) when StoredSize differs from
// PlainSize; PlainSize bytes are taken from the inflated or decrypted data.
//
// The hardened form (its own magic values) differs in three places; every
// other item is as above. docs/format.md gives the derivations in full.
//
//   KDF record in place of the password digest, 60 bytes (NoticeEnd + 60):
//     salt                          16
//     MemoryKiB Passes Lanes        4 + 4 + 4     (Argon2id's m, t, p)
//     check value                   32
//   TableLength                     at NoticeEnd + 64
//   per entry, after the body ciphertext:
//     tag                           32            (HMAC-SHA256, encrypt-then-MAC)
//
// Argon2id(prepared password, salt, m, t, p) gives 32 bytes; HKDF-SHA256
// splits them into the AES-256 key, the tag key, the IV key and the check
// key. The check value is HMAC-SHA256 of a fixed label, the EntryCount and
// the magic under the check key.
// Each name and body has its own IV, derived from the entry's index; each
// entry's tag covers its index, EntryCount, its header words, NameLength, the
// name ciphertext and the body ciphertext.
#pragma once

#include <array>
#include <cstdint>

#include "base/Stream.h"

constexpr int32_t DAD_MAGIC_PLAIN = 130261;
constexpr int32_t DAD_MAGIC_SETUP = 920463;
constexpr int32_t DAD_MAGIC_HARDENED_PLAIN = 261302;
constexpr int32_t DAD_MAGIC_HARDENED_SETUP = 364029;

// Every magic an archive may end with, of both forms.
constexpr std::array<int32_t, 4> kArchiveMagics = {DAD_MAGIC_PLAIN, DAD_MAGIC_SETUP, DAD_MAGIC_HARDENED_PLAIN,
                                                   DAD_MAGIC_HARDENED_SETUP};

constexpr bool IsArchiveMagic(int32_t word) {
  for (int32_t magic : kArchiveMagics) {
    if (word == magic) return true;
  }
  return false;
}

constexpr int32_t kWordSize = 4;
constexpr int32_t kBlockHeaderSize = 16;
constexpr int32_t kAppearanceSize = 100;
constexpr int32_t kDigestSize = 20;

constexpr int64_t kMagicTail = kWordSize;
constexpr int64_t kAppearanceTail = kMagicTail + kAppearanceSize;
constexpr int64_t kLogoHeaderTail = kAppearanceTail + kBlockHeaderSize;
// The block header that follows an item ending (in file order) at previousEnd.
constexpr int64_t BlockHeaderTail(int64_t previousEnd) { return previousEnd + kBlockHeaderSize; }
// The length word of a text that follows an item ending at previousEnd.
constexpr int64_t LengthWordTail(int64_t previousEnd) { return previousEnd + kWordSize; }
constexpr int64_t DigestTail(int64_t noticeEnd) { return noticeEnd + kDigestSize; }

constexpr int32_t kSaltSize = 16;
constexpr int32_t kCheckValueSize = 32;
constexpr int32_t kKdfRecordSize = kSaltSize + 3 * kWordSize + kCheckValueSize;
constexpr int32_t kEntryTagSize = 32;
constexpr int64_t KdfRecordTail(int64_t noticeEnd) { return noticeEnd + kKdfRecordSize; }
// The digest, or in the hardened form the KDF record.
constexpr int64_t PasswordRecordTail(int64_t noticeEnd, bool hardened) {
  return hardened ? KdfRecordTail(noticeEnd) : DigestTail(noticeEnd);
}
constexpr int64_t TableLengthTail(int64_t noticeEnd, bool hardened) {
  return PasswordRecordTail(noticeEnd, hardened) + kWordSize;
}

struct TKdfRecord {
  std::array<uint8_t, kSaltSize> Salt{};
  uint32_t MemoryKiB = 0, Passes = 0, Lanes = 0;
  std::array<uint8_t, kCheckValueSize> CheckValue{};
};
TKdfRecord DecodeKdfRecord(const uint8_t* bytes);

// A block header is four words; the second is PlainSize, the third
// CompressedSize, the others are not read.
struct TBlockHeader {
  int32_t PlainSize = 0;
  int32_t CompressedSize = 0;
};
TBlockHeader DecodeBlockHeader(const std::array<uint8_t, kBlockHeaderSize>& bytes);

struct TEntryHeader {
  int32_t StoredSize = 0;
  int32_t PlainSize = 0;
  int32_t EncryptedSize = 0;
  int32_t RunAfterFlag = 0;  // only the lowest byte counts
};
constexpr int32_t kEntryHeaderSize = 16;
// The header, NameLength and one name block (and the tag, hardened).
constexpr int64_t kMinEntrySize = kEntryHeaderSize + kWordSize + 16;
constexpr int64_t MinEntrySize(bool hardened) { return kMinEntrySize + (hardened ? kEntryTagSize : 0); }
// The entry, stored under this name in any folder, that the extractor opens
// once the walk is done (dad pack --message).
constexpr char kMessageFileName[] = "12MSGevt.txt";
// A stored name is decrypted whole in memory, so a longer NameLength is taken
// for damage and refused before anything is read for it. A Windows path has at
// most 32767 characters.
constexpr int32_t kMaxNameLength = 65536;

bool IsCompressed(const TEntryHeader& header);
// The four header words at the stream's position (0 for bytes not delivered).
TEntryHeader ReadEntryHeader(TStream& archive);

// The appearance record: the archive's colours and language. Every bit pattern
// is accepted. Its 22 colours are little-endian colour values (0x00BBGGRR, or
// a system colour) at the offsets of kAppearanceColors; then two reserved words
// at 72 (not read), LanguageCode (a byte) at 96 and three reserved bytes (not
// read).
using TAppearanceBytes = std::array<uint8_t, kAppearanceSize>;

struct AppearanceRecord {
  using Color = uint32_t;
  Color LinkBackColor = 0, LinkShadowColor = 0, LinkTextColor = 0;
  Color PasswordLabelColor = 0, PasswordBackColor = 0, PasswordTextColor = 0;
  Color DestinationLabelColor = 0, DestinationBackColor = 0, DestinationTextColor = 0;
  Color StatusTextColor = 0;
  Color GradientTopColor = 0, GradientBottomColor = 0;
  Color InfoBackColor = 0, ProgressColor = 0;
  Color BrowseBackColor = 0, BrowseTextColor = 0;
  Color MaskBackColor = 0, MaskTextColor = 0;
  std::array<uint32_t, 2> ReservedWords{};
  Color OkBackColor = 0, OkTextColor = 0;
  Color CancelBackColor = 0, CancelTextColor = 0;
  uint8_t LanguageCode = 0;  // 0 German, 1 English
  std::array<uint8_t, 3> ReservedBytes{};
};

struct TAppearanceColor {
  const char* name;
  int32_t offset;
  AppearanceRecord::Color AppearanceRecord::*member;
  AppearanceRecord::Color defaultValue;
};
constexpr size_t kAppearanceColorCount = 22;
// Every colour field, in record order: the one table of them.
extern const TAppearanceColor kAppearanceColors[kAppearanceColorCount];

AppearanceRecord ParseAppearance(const TAppearanceBytes& bytes);
TAppearanceBytes AppearanceBytes(const AppearanceRecord& record);
// What stands in the record before the archive's bytes are read over it.
TAppearanceBytes DefaultAppearanceBytes();
