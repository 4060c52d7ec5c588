// The one source of pseudo-random bytes for the tests and the fuzz seed
// generator. A failure must come back on the next run, on every compiler and
// under Wine, so the bytes follow from the seed alone: the high byte of a
// 32-bit linear congruential generator, which deflate cannot shrink, so that a
// body of noise keeps its size through zlib and reaches the reader in as many
// 64 KiB pieces as its length says. Header only, so that the fuzz seed
// generator, which links no test library, shares it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed) {}

  uint8_t Byte() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<uint8_t>(state_ >> 24);
  }

  // A number below `bound` (not 0), for sizes and choices drawn at random.
  uint32_t Below(uint32_t bound) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = word << 8 | Byte();
    return word % bound;
  }

  // Every element of a string, a vector or an array of bytes.
  template <typename Bytes>
  void Fill(Bytes& bytes) {
    for (auto& b : bytes) b = static_cast<std::remove_reference_t<decltype(b)>>(Byte());
  }

 private:
  uint32_t state_;
};

inline std::string NoiseBytes(size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  NoiseSource(seed).Fill(bytes);
  return bytes;
}

// The bytes of NoiseBytes(count, seed), for byte vectors (zlib, the writer).
inline std::vector<uint8_t> NoiseVector(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  NoiseSource(seed).Fill(bytes);
  return bytes;
}

// Lowercase letters: deflate codes them in Huffman blocks, about 5 bits to a
// letter, so that damage shows inside the zlib data, not only at its end; and
// text readers find no markup or zero byte in them.
inline std::string NoiseLetters(size_t count, uint32_t seed) {
  std::string text = NoiseBytes(count, seed);
  for (char& c : text) c = static_cast<char>('a' + static_cast<uint8_t>(c) % 26);
  return text;
}
