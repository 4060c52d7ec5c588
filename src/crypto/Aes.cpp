// AES-256 key schedule and block decryption (the equivalent inverse cipher).
//
// A state column is one 32-bit word with row 0 in its low byte, so input byte i
// lands in row i mod 4 of column i div 4 when the bytes are read little-endian.
#include "crypto/Aes.h"

#include "platform/ByteOrder.h"

#include "crypto/AesHardware.h"
#include "crypto/AesTables.h"

using aes_tables::kDecryptTable;
using aes_tables::kInverseSBox;
using aes_tables::kRoundConstants;
using aes_tables::kSBox;

namespace {

inline uint32_t RotateLeft(uint32_t word, int bits) { return (word << bits) | (word >> (32 - bits)); }

inline uint32_t Byte(uint32_t word, int index) { return (word >> (8 * index)) & 0xFF; }

uint32_t SubWord(uint32_t word) {
  return kSBox[Byte(word, 0)] | kSBox[Byte(word, 1)] << 8 | kSBox[Byte(word, 2)] << 16 | kSBox[Byte(word, 3)] << 24;
}

// The decryption table already applies the inverse S-box, so feeding it S(b)
// gives InvMixColumns of the plain byte b.
uint32_t InvMixColumn(uint32_t column) {
  return kDecryptTable[kSBox[Byte(column, 0)]] ^ RotateLeft(kDecryptTable[kSBox[Byte(column, 1)]], 8) ^
         RotateLeft(kDecryptTable[kSBox[Byte(column, 2)]], 16) ^ RotateLeft(kDecryptTable[kSBox[Byte(column, 3)]], 24);
}

// One output column of a middle round: the bytes come from the inverse
// ShiftRows diagonal (row r from column c - r).
inline uint32_t MiddleColumn(const uint32_t s[4], int c, uint32_t roundKey) {
  return kDecryptTable[Byte(s[c], 0)] ^ RotateLeft(kDecryptTable[Byte(s[(c + 3) & 3], 1)], 8) ^
         RotateLeft(kDecryptTable[Byte(s[(c + 2) & 3], 2)], 16) ^
         RotateLeft(kDecryptTable[Byte(s[(c + 1) & 3], 3)], 24) ^ roundKey;
}

// InvShiftRows, InvSubBytes, InvMixColumns and AddRoundKey in one: with round
// keys that already carry InvMixColumns, this is only lookups and XORs.
inline void MiddleRound(uint32_t s[4], const uint32_t* roundKey) {
  const uint32_t in[4] = {s[0], s[1], s[2], s[3]};
  s[0] = MiddleColumn(in, 0, roundKey[0]);
  s[1] = MiddleColumn(in, 1, roundKey[1]);
  s[2] = MiddleColumn(in, 2, roundKey[2]);
  s[3] = MiddleColumn(in, 3, roundKey[3]);
}

inline uint32_t FinalColumn(const uint32_t s[4], int c, uint32_t roundKey) {
  return (kInverseSBox[Byte(s[c], 0)] | kInverseSBox[Byte(s[(c + 3) & 3], 1)] << 8 |
          kInverseSBox[Byte(s[(c + 2) & 3], 2)] << 16 | kInverseSBox[Byte(s[(c + 1) & 3], 3)] << 24) ^
         roundKey;
}

}  // namespace

void BuildKeySchedule(const TAesKey& key, TKeySchedule& schedule) {
  for (int i = 0; i < 8; ++i) schedule[i] = LoadLe32(&key[4 * i]);
  for (int i = 8; i < 64; ++i) {
    uint32_t word = schedule[i - 1];
    if (i % 8 == 0) {
      // RotWord moves byte 1 to the front: with row 0 low, a right rotation.
      word = SubWord(RotateLeft(word, 24)) ^ kRoundConstants[i / 8 - 1];
    } else if (i % 8 == 4) {
      word = SubWord(word);
    }
    schedule[i] = schedule[i - 8] ^ word;
  }
}

void InvertKeySchedule(TKeySchedule& schedule) {
  for (int i = 4; i < 56; ++i) schedule[i] = InvMixColumn(schedule[i]);
}

void DecryptBlock(const uint8_t in[16], const TKeySchedule& schedule, uint8_t out[16]) {
  const uint32_t* rk = schedule.data();
  uint32_t s[4] = {LoadLe32(in) ^ rk[56], LoadLe32(in + 4) ^ rk[57], LoadLe32(in + 8) ^ rk[58],
                   LoadLe32(in + 12) ^ rk[59]};
  // Rounds 13 down to 1, written out.
  MiddleRound(s, rk + 52);
  MiddleRound(s, rk + 48);
  MiddleRound(s, rk + 44);
  MiddleRound(s, rk + 40);
  MiddleRound(s, rk + 36);
  MiddleRound(s, rk + 32);
  MiddleRound(s, rk + 28);
  MiddleRound(s, rk + 24);
  MiddleRound(s, rk + 20);
  MiddleRound(s, rk + 16);
  MiddleRound(s, rk + 12);
  MiddleRound(s, rk + 8);
  MiddleRound(s, rk + 4);
  StoreLe32(out, FinalColumn(s, 0, rk[0]));
  StoreLe32(out + 4, FinalColumn(s, 1, rk[1]));
  StoreLe32(out + 8, FinalColumn(s, 2, rk[2]));
  StoreLe32(out + 12, FinalColumn(s, 3, rk[3]));
}

namespace {

bool gForceTable = false;

void DecryptCbcBlocksTable(const TKeySchedule& schedule, uint8_t chain[16], uint8_t* data, int64_t blocks) {
  for (int64_t b = 0; b < blocks; ++b, data += 16) {
    uint8_t ciphertext[16];
    for (int i = 0; i < 16; ++i) ciphertext[i] = data[i];
    DecryptBlock(data, schedule, data);
    for (int i = 0; i < 16; ++i) {
      data[i] ^= chain[i];
      chain[i] = ciphertext[i];
    }
  }
}

}  // namespace

bool HardwareAesAvailable() { return CpuHasAesNi(); }

void SetAesPath(AesPath path) { gForceTable = path == AesPath::Table; }

AesPath ActiveAesPath() { return !gForceTable && CpuHasAesNi() ? AesPath::Hardware : AesPath::Table; }

void DecryptCbcBlocks(const TKeySchedule& schedule, uint8_t chain[16], uint8_t* data, int64_t blocks) {
  if (ActiveAesPath() == AesPath::Hardware) {
    DecryptCbcBlocksAesNi(schedule, chain, data, blocks);
  } else {
    DecryptCbcBlocksTable(schedule, chain, data, blocks);
  }
}
