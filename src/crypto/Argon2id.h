// Argon2id (RFC 9106, version 0x13): the password hash of hardened archives.
// Lanes are filled one after the other on the calling thread; the result is
// the same as a parallel fill's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct TArgon2Parameters {
  uint32_t MemoryKiB = 0;  // m: 1 KiB blocks
  uint32_t Passes = 0;     // t
  uint32_t Lanes = 0;      // p
};

// The bounds every reader accepts. The memory is one allocation, which a
// 32-bit process must find in its 2 GiB of address space beside the program,
// its heap and the system's libraries; 512 MiB leaves room for that.
constexpr uint32_t kArgon2MaxMemoryKiB = 512 * 1024;
constexpr uint32_t kArgon2MaxPasses = 64;
constexpr uint32_t kArgon2MaxLanes = 16;

// Why a reader refuses the parameters, or nullptr: no lanes or more than
// kArgon2MaxLanes, no passes or more than kArgon2MaxPasses, less memory than
// 8 KiB per lane (RFC 9106's least) or more than kArgon2MaxMemoryKiB.
const char* Argon2ParameterProblem(const TArgon2Parameters& parameters);

enum class TArgon2Result { Done, Refused, OutOfMemory, Stopped };

// Reports (blocks filled, blocks to fill) every 256 blocks (256 KiB); returning
// false stops the derivation.
using TArgon2Progress = std::function<bool(uint64_t done, uint64_t total)>;

struct TArgon2Input {
  std::string Password;
  std::string Salt;        // at least 8 bytes
  std::string Secret;      // K, usually empty
  std::string Associated;  // X, usually empty
};

// `tagSize` (4 or more) bytes of tag. Refused parameters (and a short salt
// or tag) are refused before any memory is taken.
TArgon2Result Argon2id(const TArgon2Parameters& parameters, const TArgon2Input& input, uint8_t* tag, size_t tagSize,
                       const TArgon2Progress& progress = nullptr);
