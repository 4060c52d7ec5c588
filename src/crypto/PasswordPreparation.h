// The typed password's "$" escapes and the AES key cut from the result.
//
//   "$$"  -> "$"
//   "$hh" -> the byte 0xhh (hex digits in either case)
// Anything else after a "$" is malformed and empties the whole result.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using TKeyBlock = std::array<uint8_t, 32>;

// Returns the prepared password (any byte, 0 included), or "" when an escape is
// malformed.
std::string PreparePassword(const std::string& typed);

// The first 32 bytes of the prepared password, zero-filled to 32.
TKeyBlock MakeKeyBlock(const std::string& password);
