// AES-256 CBC decryption of a stream of blocks that arrive in pieces: the
// inverted key schedule built once, the chain carried from piece to piece.
#pragma once

#include <cstdint>

#include "crypto/Aes.h"

class TCbcDecryptor {
 public:
  TCbcDecryptor(const TAesKey& key, const TAesBlock& iv);

  // Decrypts `blocks` whole blocks of `data` in place, following the blocks
  // decrypted before.
  void Decrypt(uint8_t* data, int64_t blocks);

 private:
  TKeySchedule schedule_;
  TAesBlock chain_;  // the IV, then the last ciphertext block
};
