// The trailer readers, run in the order of the items from the end of the archive
// (archive/Format.h), each one needing the tail distance the one before it set.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "archive/Format.h"
#include "archive/MainForm.h"

// GetModuleFileNameA, ExeFolder := its FolderPart, the file opened for shared
// reading as ArchiveStream (empty when it cannot be), and its ArchiveEnd, from
// which every reader below counts its tail distances.
void OpenArchive(TMainForm& form);
// The same for the archive at `path` (a program path): dad's archives. False
// when the file cannot be opened.
bool OpenArchiveAt(TMainForm& form, const std::string& path);
// The archive read from `stream` (bytes held in memory: the fuzz targets),
// its ArchiveEnd worked out; ArchivePath and ExeFolder are left as they are.
void OpenArchiveStream(TMainForm& form, std::unique_ptr<TStream> stream);
// Reads every item of the trailer into form.Trailer, in their fixed order, and
// also where the magic is missing: each reader copes with any file. The
// appearance record is read over form.Trailer.Appearance, which stays where
// the file is too short to hold one. None for an archive, else why the file
// is none.
TTrailerFault ReadTrailer(TMainForm& form);
// Sets Trailer.SetupMode and Trailer.Hardened; true for any of the four magic
// values.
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

// The block header whose first byte lies at tail distance `headerTail`; a word
// that does not lie inside the file reads as 0.
TBlockHeader ReadBlockHeader(TMainForm& form, int64_t headerTail);

// The `length` bytes at tail distance `tail` from the archive's end, when they
// lie wholly in front of it and arrive whole; nothing otherwise. Stored lengths
// are not to be trusted: this allocates only after that test.
std::optional<std::string> ReadTailBytes(TMainForm& form, int64_t tail, int32_t length);
