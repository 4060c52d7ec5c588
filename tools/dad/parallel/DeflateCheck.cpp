/*
 * Checks a zlib stream's deflate blocks as bytes arrive, without keeping any output. Feed appends
 * bytes to a buffer and calls Walk, which runs a state machine: BlockHeader leads to Stored or
 * Coded, and these return to BlockHeader or reach Done. Refused is permanent. Walk only starts a
 * step once enough bytes are buffered for the longest header or symbol, unless the stream has
 * ended, so a step never has to be resumed partway. Huffman codes are canonical and decoded
 * through a 10-bit first table, with a bit-by-bit walk for longer codes; the fixed codes are built
 * once and shared.
 */
#include "dad/parallel/DeflateCheck.h"

#include <algorithm>
#include <cstring>

namespace dad {

namespace {

using Code = DeflateCheck::Code;

// The longest dynamic block header in bytes (every one of 316 lengths sent
// with a 7-bit code), with room for the last 8-byte load.
constexpr size_t kLongestHeader = 300 + 8;
// The most bits one symbol takes with its distance: 15 + 5 + 15 + 13.
constexpr size_t kLongestSymbol = 8;

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum class Kind { CodeLengths, LiteralsOrDistances };

// Deflate sends Huffman codes most significant bit first, but Peek gives the first bit lowest. For
// example, code 0b110 of length 3 becomes 0b011.
uint32_t Reversed(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i, code >>= 1) reversed = (reversed << 1) | (code & 1);
  return reversed;
}

// Builds `code` from `lengths` and says whether zlib takes it: never an
// over-subscribed code; an incomplete one only for literals or distances
// that have a single code of one bit, or none at all.
bool BuildCode(const uint8_t* lengths, int symbols, Code& code, Kind kind) {
  std::memset(&code, 0, sizeof code);
  for (int s = 0; s < symbols; ++s) ++code.count[lengths[s]];
  // Length 0 marks an unused symbol, so those symbols must not count toward the code.
  code.count[0] = 0;
  int longest = 15;
  while (longest > 0 && code.count[longest] == 0) --longest;
  if (longest == 0) return kind == Kind::LiteralsOrDistances;
  // `left` counts the codes still free at each length: it doubles per length, then loses that
  // length's codes. For lengths {1,2}, left is 2-1=1, then 2-1=1, and it stays above 0, so the
  // code is incomplete. Below 0 means over-subscribed.
  int left = 1;
  for (int length = 1; length <= 15; ++length) {
    left = (left << 1) - code.count[length];
    if (left < 0) return false;
  }
  // Here longest==1 with codes left over means a single one-bit code, the only incomplete code
  // allowed.
  if (left > 0 && (kind == Kind::CodeLengths || longest != 1)) return false;

  // offset[n] is where symbols of length n start in `symbol`, and next[n] is the first canonical
  // code of length n. With one code each of lengths 1 and 2, offset[2]=1 and next[2]=2 (binary
  // 10).
  uint16_t offset[16] = {}, next[16] = {};
  for (int length = 1; length < 15; ++length) {
    offset[length + 1] = static_cast<uint16_t>(offset[length] + code.count[length]);
    next[length + 1] = static_cast<uint16_t>((next[length] + code.count[length]) << 1);
  }
  for (int s = 0; s < symbols; ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    code.symbol[offset[length]++] = static_cast<uint16_t>(s);
    const uint32_t bits = Reversed(next[length]++, length);
    // Codes longer than kFirstBits are found by the slow walk in Decode. A shorter code fills
    // every table slot whose low `length` bits match it, so a length-8 code fills 4 slots. Since
    // length is at least 1, an entry is never 0.
    if (length > Code::kFirstBits) continue;
    for (uint32_t i = bits; i < (1u << Code::kFirstBits); i += 1u << length) {
      code.first[i] = static_cast<uint16_t>((length << 9) | s);
    }
  }
  return true;
}

// The symbol that `bits` (first bit lowest) start with, and its length; -1
// where they start no code.
int Decode(const Code& code, uint64_t bits, int& used) {
  const uint16_t entry = code.first[bits & ((1u << Code::kFirstBits) - 1)];
  if (entry != 0) {
    used = entry >> 9;
    return entry & 511;
  }
  // This is the canonical walk: `first` is the first code of the current length and `index` counts
  // the symbols of shorter lengths. The code is found once `value` falls below first+count.
  int value = 0, first = 0, index = 0;
  for (int length = 1; length <= 15; ++length, bits >>= 1) {
    value |= static_cast<int>(bits & 1);
    const int count = code.count[length];
    if (value - count < first) {
      used = length;
      return code.symbol[index + value - first];
    }
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return -1;
}

// These are deflate's fixed lengths. Literal/length symbols 286–287 and distances 30–31 get codes
// but are refused in Coded.
struct FixedCodes {
  Code literals, distances;
  FixedCodes() {
    uint8_t lengths[288];
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    BuildCode(lengths, 288, literals, Kind::LiteralsOrDistances);
    for (int s = 0; s < 32; ++s) lengths[s] = 5;
    BuildCode(lengths, 32, distances, Kind::LiteralsOrDistances);
  }
};

const FixedCodes& Fixed() {
  // Built on first use; initialisation of a function-local static is thread-safe.
  static const FixedCodes codes;
  return codes;
}

}  // namespace

DeflateCheck::DeflateCheck() { Reset(); }

void DeflateCheck::Reset() {
  // Eight zero bytes, so Peek can always copy 8 bytes.
  buffer_.assign(8, 0);
  size_ = 0;
  bit_ = 0;
  produced_ = 0;
  storedLeft_ = 0;
  final_ = false;
  headerSkipped_ = false;
  state_ = State::BlockHeader;
  literals_ = distances_ = nullptr;
}

bool DeflateCheck::Feed(const uint8_t* data, size_t size) {
  // After Done, more bytes are accepted unread.
  if (state_ == State::Refused || state_ == State::Done) return state_ != State::Refused;
  // Only whole bytes already read are dropped, and the bit offset keeps its place in the byte. For
  // example, bit_=21 drops 2 bytes and leaves bit_=5.
  const size_t walked = static_cast<size_t>(bit_ >> 3);
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(walked));
  bit_ -= walked * 8;
  size_ -= walked;
  // This strips the zero padding before appending, then restores it.
  buffer_.resize(size_);
  buffer_.insert(buffer_.end(), data, data + size);
  size_ += size;
  buffer_.resize(size_ + 8, 0);
  Walk(false);
  return state_ != State::Refused;
}

bool DeflateCheck::Finish() {
  Walk(true);
  return state_ == State::Done;
}

uint64_t DeflateCheck::Peek() const {
  const size_t at = static_cast<size_t>(bit_ >> 3);
  // This only happens once reading has gone past the end; Walk refuses that case.
  if (at > size_) return 0;
  uint64_t bits;
  std::memcpy(&bits, buffer_.data() + at, 8);  // the stream is little-endian, as is every host of dad
  // The shift leaves at least 57 valid bits, which is enough for any single Decode.
  return bits >> (bit_ & 7);
}

uint32_t DeflateCheck::Bits(int count) {
  const uint32_t value = static_cast<uint32_t>(Peek() & ((1u << count) - 1));
  bit_ += static_cast<uint64_t>(count);
  return value;
}

void DeflateCheck::Walk(bool atEnd) {
  // The two zlib header bytes are skipped without being checked.
  if (!headerSkipped_) {
    if (size_ < 2) {
      if (atEnd) state_ = State::Refused;
      return;
    }
    bit_ = 16;
    headerSkipped_ = true;
  }
  for (;;) {
    bool moved = false;
    switch (state_) {
      case State::Done:
      case State::Refused: return;
      case State::BlockHeader:
        // The longest header is waited for, so a header is never read from a partial buffer. At
        // the end, a short header reads padding and is caught below.
        moved = atEnd || BytesLeft() >= kLongestHeader;
        if (moved && !BlockHeader()) state_ = State::Refused;
        break;
      case State::Stored: moved = Stored(); break;
      case State::Coded: moved = Coded(atEnd); break;
    }
    // Reading into the zero padding means the stream ended inside a block.
    if (bit_ > static_cast<uint64_t>(size_) * 8) state_ = State::Refused;  // read past the last byte
    // When a step makes no progress, Walk waits for more bytes. At the end, that counts as refusal
    // unless the final block was met.
    if (!moved) {
      if (atEnd && state_ != State::Done) state_ = State::Refused;
      return;
    }
  }
}

bool DeflateCheck::BlockHeader() {
  final_ = Bits(1) != 0;
  switch (Bits(2)) {
    case 0: {
      // A stored block starts at a byte boundary, and its length must match its one's complement.
      bit_ = (bit_ + 7) & ~uint64_t{7};
      const uint32_t length = Bits(16), complement = Bits(16);
      if (length != (~complement & 0xFFFF)) return false;
      storedLeft_ = length;
      state_ = State::Stored;
      return true;
    }
    case 1:
      literals_ = &Fixed().literals;
      distances_ = &Fixed().distances;
      state_ = State::Coded;
      return true;
    case 2:
      if (!DynamicCodes()) return false;
      literals_ = &dynamicLiterals_;
      distances_ = &dynamicDistances_;
      state_ = State::Coded;
      return true;
    // Block type 3 is reserved.
    default: return false;
  }
}

bool DeflateCheck::DynamicCodes() {
  const int literals = static_cast<int>(Bits(5)) + 257;
  const int distances = static_cast<int>(Bits(5)) + 1;
  const int lengthCodes = static_cast<int>(Bits(4)) + 4;
  if (literals > 286 || distances > 30) return false;
  uint8_t lengths[286 + 30] = {};
  // The code-length code's lengths arrive in kLengthOrder's permuted order; the ones not sent stay
  // 0.
  for (int i = 0; i < lengthCodes; ++i) lengths[kLengthOrder[i]] = static_cast<uint8_t>(Bits(3));
  Code lengthCode;
  if (!BuildCode(lengths, 19, lengthCode, Kind::CodeLengths)) return false;
  // Literal and distance lengths are decoded as one sequence, so a repeat may run from one into
  // the other.
  std::memset(lengths, 0, sizeof lengths);
  const int total = literals + distances;
  for (int index = 0; index < total;) {
    int used = 0;
    const int symbol = Decode(lengthCode, Peek(), used);
    if (symbol < 0) return false;
    bit_ += static_cast<uint64_t>(used);
    if (symbol < 16) {
      lengths[index++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t repeated = 0;
    int times;
    // Symbol 16 repeats the previous length 3–6 times, 17 writes 3–10 zeros, and 18 writes 11–138
    // zeros.
    if (symbol == 16) {
      if (index == 0) return false;
      repeated = lengths[index - 1];
      times = 3 + static_cast<int>(Bits(2));
    } else if (symbol == 17) {
      times = 3 + static_cast<int>(Bits(3));
    } else {
      times = 11 + static_cast<int>(Bits(7));
    }
    if (index + times > total) return false;
    while (times-- > 0) lengths[index++] = repeated;
  }
  // Without an end-of-block code, the block could never end.
  if (lengths[256] == 0) return false;  // no end-of-block code
  return BuildCode(lengths, literals, dynamicLiterals_, Kind::LiteralsOrDistances) &&
         BuildCode(lengths + literals, distances, dynamicDistances_, Kind::LiteralsOrDistances);
}

bool DeflateCheck::Stored() {
  // Stored bytes count as output without being inspected. The block ends only once all of its
  // bytes have arrived.
  const size_t taken = std::min<size_t>(storedLeft_, BytesLeft());
  bit_ += static_cast<uint64_t>(taken) * 8;
  storedLeft_ -= static_cast<uint32_t>(taken);
  produced_ += taken;
  if (storedLeft_ != 0) return false;
  state_ = final_ ? State::Done : State::BlockHeader;
  return true;
}

bool DeflateCheck::Coded(bool atEnd) {
  // Before the end, a symbol is decoded only when its longest form (8 bytes) is buffered. At the
  // end, decoding continues until bit_ passes the data.
  while (atEnd ? bit_ <= static_cast<uint64_t>(size_) * 8 : BytesLeft() >= kLongestSymbol) {
    uint64_t bits = Peek();
    int used = 0;
    const int symbol = Decode(*literals_, bits, used);
    if (symbol < 0 || symbol >= 286) break;
    if (symbol < 256) {
      bit_ += static_cast<uint64_t>(used);
      ++produced_;
      continue;
    }
    if (symbol == 256) {
      bit_ += static_cast<uint64_t>(used);
      state_ = final_ ? State::Done : State::BlockHeader;
      return true;
    }
    // A local copy is used, so bit_ moves only once the whole length/distance pair checks out. For
    // example, symbol 265 (slot 8) gives length 11 or 12 from 1 extra bit.
    bits >>= used;
    const int slot = symbol - 257;
    const int lengthExtra = kLengthExtra[slot];
    const uint32_t length = kLengthBase[slot] + static_cast<uint32_t>(bits & ((1u << lengthExtra) - 1));
    bits >>= lengthExtra;
    int distanceUsed = 0;
    const int code = Decode(*distances_, bits, distanceUsed);
    if (code < 0 || code >= 30) break;
    bits >>= distanceUsed;
    const int distanceExtra = kDistanceExtra[code];
    const uint32_t distance = kDistanceBase[code] + static_cast<uint32_t>(bits & ((1u << distanceExtra) - 1));
    // A distance may not reach back before the stream's first output byte.
    if (distance > produced_) break;
    bit_ += static_cast<uint64_t>(used + lengthExtra + distanceUsed + distanceExtra);
    produced_ += length;
  }
  // A break before the end with 8 bytes still buffered can only be a bad symbol. Otherwise, the
  // loop ran short of bytes and waits.
  if (atEnd || BytesLeft() >= kLongestSymbol) state_ = State::Refused;  // a symbol no code has, or past the end
  return false;
}

}  // namespace dad
