// The archive trailer, read from the end of the program file backwards.
//
// Items in file order (S = file size; each item starts at S - tail distance):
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
// Block header: four words, [1] PlainSize, [2] CompressedSize. All integers are
// signed 32-bit little-endian. The readers run in this order, each one needing
// the tail distance the one before it set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/MainForm.h"

constexpr int32_t DAD_MAGIC_PLAIN = 130261;
constexpr int32_t DAD_MAGIC_SETUP = 920463;

// The 100-byte appearance record as stored (field layout: ui/Appearance.h).
using TAppearanceBytes = std::array<uint8_t, 100>;

// GetModuleFileNameA, ExeFolder := FolderPart of its first 255 characters, and
// the file opened for shared reading as ArchiveStream (empty when it cannot be).
void OpenArchive(TMainForm& form);
// Sets SetupMode; true for either magic.
bool CheckTrailerMagic(TMainForm& form);
// Reads the 100 bytes over the caller's defaults, which stay when the file is
// too short to hold a record. Always true.
bool ReadAppearanceRecord(TMainForm& form, TAppearanceBytes& record);
// The inflated logo (BMP bytes) / info (RTF), PlainSize bytes of it. Empty when
// PlainSize or CompressedSize is not positive, the data reaches before the
// start of the file, or it does not inflate to PlainSize bytes. Set LogoEnd /
// InfoEnd from the stored words, whatever they are.
TMemoryStream ReadLogoBlock(TMainForm& form);
TMemoryStream ReadInfoBlock(TMainForm& form);
// A text is absent when its length is not positive or it reaches before the
// start of the file; a zero byte ends it. Set UrlEnd / CaptionEnd from the
// stored length, whatever it is; set LinkUrl / LinkCaption when present.
bool ReadLinkUrl(TMainForm& form);
bool ReadLinkCaption(TMainForm& form);
// Sets NoticeEnd likewise; the notice text when present.
std::optional<std::string> ReadNotice(TMainForm& form);

// The folder part of a path of at most 255 characters: up to and including its
// last colon or backslash at position 2 or later; else its first character.
std::string FolderPart(const std::string& path);
// The text after the last backslash or colon (all of it when there is none).
std::string FileNamePart(const std::string& path);

// Little-endian words, the way the trailer stores them.
int32_t ReadInt32(TStream& stream);  // 0 for the bytes not delivered

// The `length` bytes at tail distance `tail` of ArchiveStream, when they lie
// wholly inside the file and arrive whole; nothing otherwise. Stored lengths
// are not to be trusted: this allocates only after that test.
std::optional<std::string> ReadTailBytes(TMainForm& form, int64_t tail, int32_t length);
