// TTrailer: everything an archive's trailer holds, one record, as ReadTrailer
// (archive/Trailer.h) reads it; TMainForm keeps it for the password check and
// the entry table, which lie in front of it. A new item of the trailer is a
// field here and a line of ReadTrailer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/Format.h"

// Why ReadTrailer found no archive: its one failure, which each program words
// in its own way.
enum class TTrailerFault {
  None,
  CertificateTable,  // a signer's table that is not well formed (TArchiveEnd::Fault says how)
  NoMagic,           // none of the four magic values where the archive ends
};

struct TTrailer {
  bool SetupMode = false;
  bool Hardened = false;  // the hardened form's magic (archive/Format.h)
  // The file's record, or what stood here before where the file is too short
  // to hold one.
  TAppearanceBytes Appearance = DefaultAppearanceBytes();
  // The block headers' words as stored, and the blocks inflated (the logo a
  // BMP, the info RTF): empty when a size is not positive, the data reaches
  // before the start of the file or it does not inflate to PlainSize bytes.
  TBlockHeader LogoHeader, InfoHeader;
  std::vector<uint8_t> Logo, Info;
  // In the archive's code page, up to a zero byte; absent when the stored
  // length is not positive or the text reaches before the start of the file.
  std::optional<std::string> LinkUrl, LinkCaption, Notice;
  // The tail distance of each item (archive/Format.h), from the stored words
  // whatever they are: each reader counts from the one before it.
  int32_t LogoEnd = 0, InfoEnd = 0, UrlEnd = 0, CaptionEnd = 0, NoticeEnd = 0;
};
