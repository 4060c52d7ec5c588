// What every piece of the writer speaks: bytes, the format's little-endian
// words, the error it raises, and the hardened form's key derivation. Below
// ArchiveWriter.h, so that the pieces it is made of need not include it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dad {

using Bytes = std::vector<uint8_t>;

using Salt = std::array<uint8_t, 16>;

// The hardened form's key derivation. The salt is random unless given.
struct HardenedSpec {
  uint32_t memoryKiB = 64 * 1024, passes = 3, lanes = 1;
  std::optional<Salt> salt;
  // The check value as the first writers of the form made it, the label's
  // HMAC alone (docs/format.md); only tests write it, to read such archives.
  bool earlierCheckValue = false;
};

// Raised for an output or source that cannot be written or read, and for sizes
// that do not fit the format's 32-bit words.
class WriterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Little-endian bytes of a word, for PatchFile.
inline Bytes WordBytes(int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
          static_cast<uint8_t>(bits >> 24)};
}

}  // namespace dad
