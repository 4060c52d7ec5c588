// The decryptor's constant tables. They are data of the program, never computed
// at start. Words are given by value; on the little-endian targets the value's
// low byte is the first byte in memory.
#pragma once

#include <cstdint>

namespace aes_tables {

// Rcon[1..10] of the key expansion: x^(i-1) in GF(2^8), in the low byte.
extern const uint32_t kRoundConstants[10];
// The S-box and its inverse, the byte value in the low byte of each word.
extern const uint32_t kSBox[256];
extern const uint32_t kInverseSBox[256];
// For byte x with s = kInverseSBox[x], the bytes 0e*s, 09*s, 0d*s, 0b*s from the
// low byte up: one InvMixColumns column for a state byte in row 0. Rotating the
// word left by 8, 16 or 24 bits gives the column for rows 1, 2 and 3.
extern const uint32_t kDecryptTable[256];

}  // namespace aes_tables
