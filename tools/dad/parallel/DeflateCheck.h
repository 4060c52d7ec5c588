// Walks a zlib stream's deflate blocks beside the igzip inflater and refuses
// every block header zlib refuses, above all a Huffman code that leaves codes
// unused (incomplete), which ISA-L decodes as long as the data never sends
// one. It decodes each symbol only to find where a block ends, and keeps
// nothing of the output but its length. It may refuse more than zlib does
// (a stream cut short, a code the fast way never meets): a refused body goes
// through zlib, which gives the verdict, so only its acceptance must be
// zlib's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dad {

class DeflateCheck {
 public:
  DeflateCheck();

  // Starts a new stream; the first two bytes fed are the zlib header.
  void Reset();
  // The next bytes of the stream, in order; false once it was refused.
  bool Feed(const uint8_t* data, size_t size);
  // After the last bytes: whether the final block was met and nothing
  // before it refused.
  bool Finish();

  // A code as its lengths give it: a first table on kFirstBits bits, and the
  // canonical counts and symbols for the longer codes.
  struct Code {
    static constexpr int kFirstBits = 10;
    uint16_t first[1 << kFirstBits];  // (length << 9) | symbol; 0: look further
    uint16_t count[16];
    uint16_t symbol[288];
  };

 private:
  enum class State { BlockHeader, Stored, Coded, Done, Refused };

  void Walk(bool atEnd);
  bool BlockHeader();
  bool DynamicCodes();
  bool Stored();
  bool Coded(bool atEnd);
  uint64_t Peek() const;
  uint32_t Bits(int count);
  size_t BytesLeft() const { return size_ - static_cast<size_t>(bit_ >> 3); }

  std::vector<uint8_t> buffer_;  // what is not walked yet, then 8 zero bytes
  size_t size_ = 0;              // the bytes of buffer_ that came from the stream
  uint64_t bit_ = 0;             // the next bit to read in buffer_
  uint64_t produced_ = 0;        // output bytes so far, for distances
  uint32_t storedLeft_ = 0;
  bool final_ = false;
  bool headerSkipped_ = false;
  State state_ = State::BlockHeader;
  const Code* literals_ = nullptr;
  const Code* distances_ = nullptr;
  Code dynamicLiterals_, dynamicDistances_;
};

}  // namespace dad
