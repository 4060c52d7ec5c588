// AES-256 decryption: the key schedule, one block, and CBC runs over memory.
// Only decryption exists; CbcDecryptor.h carries a chain across pieces,
// DecryptStream.h moves whole streams.
#pragma once

#include <array>
#include <cstdint>

#include "base/Exception.h"

class EAESError : public Exception {
 public:
  using Exception::Exception;
};

// Words 0..59: the 15 round keys (round r at 4r..4r+3), each word holding four
// schedule bytes in memory order; 60..63 continue the recurrence, unread.
using TKeySchedule = std::array<uint32_t, 64>;
using TAesKey = std::array<uint8_t, 32>;
constexpr int32_t kAesBlockSize = 16;
using TAesBlock = std::array<uint8_t, kAesBlockSize>;

void BuildKeySchedule(const TAesKey& key, TKeySchedule& schedule);
// InvMixColumns on round keys 1..13: the equivalent inverse cipher's schedule.
void InvertKeySchedule(TKeySchedule& schedule);
void DecryptBlock(const uint8_t in[kAesBlockSize], const TKeySchedule& schedule, uint8_t out[kAesBlockSize]);
// CBC over `blocks` whole blocks of `data`, in place, with an inverted schedule.
// `chain` holds the previous ciphertext block (the IV at the start) and is left
// at the last one, so runs can follow one another. Runs on the active path.
void DecryptCbcBlocks(const TKeySchedule& schedule, uint8_t chain[kAesBlockSize], uint8_t* data, int64_t blocks);

// Table: the portable lookup-table code, on every CPU. Hardware: the CPU's AES
// instructions (AES-NI, and VAES where present), used by default where CPUID
// reports them.
enum class AesPath { Table, Hardware };
bool HardwareAesAvailable();
// Table forces the table path (tests, benchmarks); Hardware returns to the
// default, which stays Table on a CPU without AES-NI.
void SetAesPath(AesPath path);
AesPath ActiveAesPath();
