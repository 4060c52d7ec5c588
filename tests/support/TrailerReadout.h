// Everything the trailer readers deliver, read in their fixed order the way
// the program does at start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/Trailer.h"

struct TrailerReadout {
  bool magic = false;
  bool appearanceRead = false;
  TAppearanceBytes appearance{};  // over a record of 0xEE bytes
  std::vector<uint8_t> logo, info;
  bool urlRead = false, captionRead = false;
  std::optional<std::string> notice;
};

// Runs CheckTrailerMagic and every reader after it, even when the magic is
// missing (the program would stop there; the readers must cope regardless).
TrailerReadout ReadTrailer(TMainForm& form);
