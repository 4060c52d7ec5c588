// TTrailer: what the trailer readers (archive/Trailer.h) deliver, one record,
// kept in TMainForm for the password check and the entry table after them.
#pragma once

#include <cstdint>

struct TTrailer {
  bool SetupMode = false;
  bool Hardened = false;  // the hardened form's magic (archive/Format.h)
  // The tail distance of each item (archive/Format.h), from the stored words
  // whatever they are: each reader counts from the one before it.
  int32_t LogoEnd = 0, InfoEnd = 0, UrlEnd = 0, CaptionEnd = 0, NoticeEnd = 0;
};
