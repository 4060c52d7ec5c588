/*
 * Keeps the inverted key schedule and the CBC chain across calls, so pieces decrypt as one stream.
 */
#include "crypto/CbcDecryptor.h"

TCbcDecryptor::TCbcDecryptor(const TAesKey& key, const TAesBlock& iv) : chain_(iv) {
  BuildKeySchedule(key, schedule_);
  InvertKeySchedule(schedule_);
}

void TCbcDecryptor::Decrypt(uint8_t* data, int64_t blocks) { DecryptCbcBlocks(schedule_, chain_.data(), data, blocks); }
