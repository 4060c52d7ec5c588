// AES-256 decryption in CBC mode, from stream to stream. Only decryption exists.
#pragma once

#include <array>
#include <cstdint>

#include "base/Exception.h"
#include "base/Stream.h"

class EAESError : public Exception {
 public:
  using Exception::Exception;
};

// Words 0..59: the 15 round keys (round r at 4r..4r+3), each word holding four
// schedule bytes in memory order; 60..63 continue the recurrence, unread.
using TKeySchedule = std::array<uint32_t, 64>;
using TAesKey = std::array<uint8_t, 32>;
using TAesBlock = std::array<uint8_t, 16>;
// Receives the count of plaintext bytes written so far.
using TProgressProc = void (*)(int32_t done);

void BuildKeySchedule(const TAesKey& key, TKeySchedule& schedule);
// InvMixColumns on round keys 1..13: the equivalent inverse cipher's schedule.
void InvertKeySchedule(TKeySchedule& schedule);
void DecryptBlock(const uint8_t in[16], const TKeySchedule& schedule, uint8_t out[16]);
// CBC over `blocks` whole blocks of `data`, in place, with an inverted schedule.
// `chain` holds the previous ciphertext block (the IV at the start) and is left
// at the last one, so runs can follow one another. Runs on the active path.
void DecryptCbcBlocks(const TKeySchedule& schedule, uint8_t chain[16], uint8_t* data,
                      int64_t blocks);

// Table: the portable lookup-table code, on every CPU. Hardware: the CPU's AES
// instructions (AES-NI, and VAES where present), used by default where CPUID
// reports them.
enum class AesPath { Table, Hardware };
bool HardwareAesAvailable();
// Table forces the table path (tests, benchmarks); Hardware returns to the
// default, which stays Table on a CPU without AES-NI.
void SetAesPath(AesPath path);
AesPath ActiveAesPath();

// Decrypts `count` bytes from the source's position (0: the whole source from
// its start) into dest. Reports Progress(0) first, then about every twentieth
// of the data, then the full size. Raises EAESError "Invalid buffer size for
// decryption" when the size is not a multiple of 16, and Exception "Stream read
// error" / "Stream write error" when a block cannot be moved whole.
void DecryptStream(TStream& source, int64_t count, const TAesKey& key, const TAesBlock& iv,
                   TStream& dest, TProgressProc progress);
