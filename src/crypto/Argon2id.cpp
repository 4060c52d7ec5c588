/*
 * Computes an Argon2id tag. H0 is a BLAKE2b hash of the parameters and the four input strings, and
 * it seeds blocks 0 and 1 of every lane. The passes then fill the rest slice by slice, and within
 * a slice lane by lane. Each block is compressed from the block before it and from a reference
 * block that an address sequence or the previous block's first word picks. The last blocks of all
 * lanes are XORed and stretched to the tag. TInstance carries the geometry, the memory and the
 * progress count that every helper shares.
 */
#include "crypto/Argon2id.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "crypto/Blake2b.h"
#include "platform/ByteOrder.h"

namespace {

// Hashed into H0 together with kTypeId; kTypeId also goes into each address input block.
constexpr uint32_t kVersion = 0x13;
constexpr uint32_t kTypeId = 2;
constexpr uint32_t kSlices = 4;  // synchronisation points per pass
constexpr size_t kBlockWords = 128;
constexpr size_t kBlockBytes = kBlockWords * 8;
constexpr uint32_t kReportBlocks = 256;

struct TBlock {
  uint64_t v[kBlockWords];
};

// bits must lie in 1..63, since a shift by 64 is undefined; Mix only uses 32, 24, 16 and 63.
inline uint64_t RotateRight(uint64_t word, int bits) { return (word >> bits) | (word << (64 - bits)); }

// BLAKE2b's G with the multiplications that make Argon2's compression harder
// to speed up in hardware.
inline uint64_t MultiplyAdd(uint64_t x, uint64_t y) { return x + y + 2 * (x & 0xFFFFFFFF) * (y & 0xFFFFFFFF); }

inline void Mix(uint64_t& a, uint64_t& b, uint64_t& c, uint64_t& d) {
  a = MultiplyAdd(a, b);
  d = RotateRight(d ^ a, 32);
  c = MultiplyAdd(c, d);
  b = RotateRight(b ^ c, 24);
  a = MultiplyAdd(a, b);
  d = RotateRight(d ^ a, 16);
  c = MultiplyAdd(c, d);
  b = RotateRight(b ^ c, 63);
}

// The permutation P over sixteen words, given by their indices into r.
void Permute(uint64_t* r, const size_t (&i)[16]) {
  Mix(r[i[0]], r[i[4]], r[i[8]], r[i[12]]);
  Mix(r[i[1]], r[i[5]], r[i[9]], r[i[13]]);
  Mix(r[i[2]], r[i[6]], r[i[10]], r[i[14]]);
  Mix(r[i[3]], r[i[7]], r[i[11]], r[i[15]]);
  Mix(r[i[0]], r[i[5]], r[i[10]], r[i[15]]);
  Mix(r[i[1]], r[i[6]], r[i[11]], r[i[12]]);
  Mix(r[i[2]], r[i[7]], r[i[8]], r[i[13]]);
  Mix(r[i[3]], r[i[4]], r[i[9]], r[i[14]]);
}

// G(X, Y): out := P(X ^ Y) ^ X ^ Y, or ^= that when `xorInto` (passes after
// the first, version 0x13). out may be x or y.
void Compress(const TBlock& x, const TBlock& y, TBlock& out, bool xorInto) {
  // r keeps X ^ Y for the final XOR, and z is permuted. Both are filled before out is written, so
  // out may alias an input.
  TBlock r, z;
  for (size_t k = 0; k < kBlockWords; ++k) r.v[k] = x.v[k] ^ y.v[k];
  z = r;
  for (size_t row = 0; row < 8; ++row) {
    size_t i[16];
    // Row pass: row 1 permutes the contiguous words 16..31.
    for (size_t k = 0; k < 16; ++k) i[k] = 16 * row + k;
    Permute(z.v, i);
  }
  for (size_t column = 0; column < 8; ++column) {
    size_t i[16];
    for (size_t k = 0; k < 8; ++k) {
      // Column pass: column 0 takes the word pairs 0,1 16,17 … 112,113.
      i[2 * k] = 2 * column + 16 * k;
      i[2 * k + 1] = 2 * column + 16 * k + 1;
    }
    Permute(z.v, i);
  }
  for (size_t k = 0; k < kBlockWords; ++k) out.v[k] = (xorInto ? out.v[k] : 0) ^ z.v[k] ^ r.v[k];
}

void AddWord(TBlake2b& hash, uint32_t word) {
  uint8_t bytes[4];
  StoreLe32(bytes, word);
  hash.Update(bytes, 4);
}

// H': BLAKE2b stretched to any length (RFC 9106, 3.3).
void VariableHash(const uint8_t* input, size_t size, uint8_t* out, uint32_t outSize) {
  // Short outputs take one BLAKE2b of that size over the little-endian length followed by the
  // input.
  if (outSize <= TBlake2b::kMaxDigestSize) {
    TBlake2b hash(outSize);
    AddWord(hash, outSize);
    hash.Update(input, size);
    hash.Finish(out);
    return;
  }
  uint8_t v[64];
  TBlake2b first(64);
  AddWord(first, outSize);
  first.Update(input, size);
  first.Finish(v);
  // For outSize 1024 this gives whole = 32 - 2 = 30. That yields 30 half digests at offsets
  // 0..928, then a final 64-byte digest at offset 960.
  const uint32_t whole = (outSize + 31) / 32 - 2;
  std::memcpy(out, v, 32);
  for (uint32_t k = 1; k < whole; ++k) {
    TBlake2b next(64);
    next.Update(v, 64);
    next.Finish(v);
    std::memcpy(out + 32 * k, v, 32);
  }
  TBlake2b last(outSize - 32 * whole);
  last.Update(v, 64);
  last.Finish(out + 32 * whole);
}

void AddText(TBlake2b& hash, const std::string& text) {
  AddWord(hash, static_cast<uint32_t>(text.size()));
  hash.Update(text.data(), text.size());
}

// Memory is lane-major, with laneLength = 4 * segmentLength blocks per lane; done counts the
// blocks compressed so far.
struct TInstance {
  uint32_t lanes, passes, laneLength, segmentLength;
  TBlock* memory;
  const TArgon2Progress* progress;
  uint64_t done, total;
  // Counts a block; false once the caller has asked to stop.
  bool Filled() {
    ++done;
    // With no callback this always continues. Otherwise the callback runs only at done = 256, 512,
    // …, and its false return stops the fill.
    return !*progress || done % kReportBlocks != 0 || (*progress)(done, total);
  }
  TBlock& At(uint32_t lane, uint32_t index) const { return memory[size_t{lane} * laneLength + index]; }
};

// Where in a lane the reference block lies (RFC 9106, 3.4.1.2).
uint32_t ReferenceIndex(const TInstance& a, uint32_t pass, uint32_t slice, uint32_t index, uint32_t j1, bool sameLane) {
  // area counts the blocks that may be referenced. Example: segmentLength 4, pass 0, slice 1,
  // index 2, same lane gives 4 + 1 = 5, which is blocks 0..4. uint32_t(-1) drops one block for
  // another lane when index is 0.
  uint32_t area;
  if (pass == 0) {
    area = slice == 0 ? index - 1 : slice * a.segmentLength + (sameLane ? index - 1 : (index == 0 ? uint32_t(-1) : 0));
  } else {
    area = a.laneLength - a.segmentLength + (sameLane ? index - 1 : (index == 0 ? uint32_t(-1) : 0));
  }
  // x = J1² / 2³², so relative leans toward area - 1, the most recent allowed block. J1 = 0 picks
  // relative = area - 1.
  uint64_t x = (uint64_t{j1} * j1) >> 32;
  const uint32_t relative = area - 1 - static_cast<uint32_t>((uint64_t{area} * x) >> 32);
  // After pass 0, counting starts behind the current segment and wraps modulo laneLength. In the
  // last slice it starts at 0.
  const uint32_t start = pass == 0 || slice == kSlices - 1 ? 0 : (slice + 1) * a.segmentLength;
  return static_cast<uint32_t>((uint64_t{start} + relative) % a.laneLength);
}

// The data-independent addresses: G(0, G(0, Z)) with Z's counter advanced.
void NextAddresses(TBlock& input, TBlock& addresses) {
  // Bumps the counter in word 6 before compressing, so the first address block uses counter 1.
  static const TBlock kZero{};
  ++input.v[6];
  Compress(kZero, input, addresses, false);
  Compress(kZero, addresses, addresses, false);
}

// False when stopped.
bool FillSegment(TInstance& a, uint32_t pass, uint32_t lane, uint32_t slice) {
  // The first two slices of pass 0 take data-independent addresses; all other segments take J1 and
  // J2 from the previous block.
  const bool independent = pass == 0 && slice < kSlices / 2;
  TBlock input{}, addresses{};
  input.v[0] = pass;
  input.v[1] = lane;
  input.v[2] = slice;
  input.v[3] = uint64_t{a.laneLength} * a.lanes;
  input.v[4] = a.passes;
  input.v[5] = kTypeId;
  uint32_t first = 0;
  // The loop starts at 2 here, so it never reaches the i % 128 == 0 refill at i = 0; the first
  // address block must be made now.
  if (pass == 0 && slice == 0) {
    first = 2;  // blocks 0 and 1 come from H0
    if (independent) NextAddresses(input, addresses);
  }
  for (uint32_t i = first; i < a.segmentLength; ++i) {
    const uint32_t index = slice * a.segmentLength + i;
    // Index 0 only occurs after pass 0, and its predecessor is the lane's last block.
    const TBlock& previous = a.At(lane, index == 0 ? a.laneLength - 1 : index - 1);
    uint64_t pseudoRandom;
    if (independent) {
      if (i % kBlockWords == 0) NextAddresses(input, addresses);
      pseudoRandom = addresses.v[i % kBlockWords];
    } else {
      pseudoRandom = previous.v[0];
    }
    // The high 32 bits choose the lane and the low 32 bits are J1. In pass 0 slice 0 no other lane
    // has blocks yet, so the same lane is forced.
    const uint32_t referenceLane =
        pass == 0 && slice == 0 ? lane : static_cast<uint32_t>((pseudoRandom >> 32) % a.lanes);
    const uint32_t referenceIndex =
        ReferenceIndex(a, pass, slice, i, static_cast<uint32_t>(pseudoRandom), referenceLane == lane);
    // After pass 0 the new block is XORed into the old one rather than replacing it.
    Compress(previous, a.At(referenceLane, referenceIndex), a.At(lane, index), pass != 0);
    if (!a.Filled()) return false;
  }
  return true;
}

void LoadBlock(TBlock& block, const uint8_t* bytes) {
  for (size_t k = 0; k < kBlockWords; ++k) {
    uint64_t word = 0;
    // Reads each word little-endian, whatever the host byte order.
    for (int b = 7; b >= 0; --b) word = word << 8 | bytes[8 * k + b];
    block.v[k] = word;
  }
}

void StoreBlock(uint8_t* bytes, const TBlock& block) {
  for (size_t k = 0; k < kBlockWords; ++k) {
    for (int b = 0; b < 8; ++b) bytes[8 * k + b] = static_cast<uint8_t>(block.v[k] >> (8 * b));
  }
}

// The first two blocks of every lane, from H0 (RFC 9106, 3.2 steps 1-4).
void FillFirstBlocks(const TInstance& a, const TArgon2Parameters& p, const TArgon2Input& input, uint32_t tagSize) {
  // H0 is 64 bytes; the seed adds 8 bytes for the column (0 or 1) and the lane, both
  // little-endian, and H' stretches each to one 1024-byte block.
  TBlake2b hash(64);
  for (uint32_t word : {p.Lanes, tagSize, p.MemoryKiB, p.Passes, kVersion, kTypeId}) AddWord(hash, word);
  AddText(hash, input.Password);
  AddText(hash, input.Salt);
  AddText(hash, input.Secret);
  AddText(hash, input.Associated);
  uint8_t seed[72];
  hash.Finish(seed);
  uint8_t bytes[kBlockBytes];
  for (uint32_t lane = 0; lane < a.lanes; ++lane) {
    for (uint32_t column = 0; column < 2; ++column) {
      StoreLe32(seed + 64, column);
      StoreLe32(seed + 68, lane);
      VariableHash(seed, sizeof seed, bytes, kBlockBytes);
      LoadBlock(a.At(lane, column), bytes);
    }
  }
}

}  // namespace

const char* Argon2ParameterProblem(const TArgon2Parameters& p) {
  if (p.Lanes == 0 || p.Lanes > kArgon2MaxLanes) return "the lanes are out of bounds";
  if (p.Passes == 0 || p.Passes > kArgon2MaxPasses) return "the passes are out of bounds";
  // 8 KiB per lane gives each segment at least 2 blocks: 4 lanes with 32 KiB give segmentLength 2.
  if (p.MemoryKiB < 8 * p.Lanes || p.MemoryKiB > kArgon2MaxMemoryKiB) return "the memory is out of bounds";
  return nullptr;
}

TArgon2Result Argon2id(const TArgon2Parameters& parameters, const TArgon2Input& input, uint8_t* tag, size_t tagSize,
                       const TArgon2Progress& progress) {
  // H' takes a 32-bit length, so larger tags are refused.
  if (Argon2ParameterProblem(parameters) || input.Salt.size() < 8 || tagSize < 4 || tagSize > 0xFFFFFFFF) {
    return TArgon2Result::Refused;
  }
  TInstance a;
  a.lanes = parameters.Lanes;
  a.passes = parameters.Passes;
  // Memory is rounded down to a multiple of 4 * lanes: 100 KiB over 3 lanes gives segments of 8
  // and 96 blocks. H0 still hashes 100.
  a.segmentLength = parameters.MemoryKiB / (kSlices * a.lanes);
  a.laneLength = a.segmentLength * kSlices;
  const size_t blockCount = size_t{a.laneLength} * a.lanes;
  // nothrow new gives null instead of throwing, and that becomes OutOfMemory.
  std::unique_ptr<TBlock[]> memory(new (std::nothrow) TBlock[blockCount]);
  if (!memory) return TArgon2Result::OutOfMemory;
  a.memory = memory.get();
  a.progress = &progress;
  a.done = 0;
  a.total = uint64_t{blockCount} * a.passes;

  FillFirstBlocks(a, parameters, input, static_cast<uint32_t>(tagSize));
  for (uint32_t pass = 0; pass < a.passes; ++pass) {
    // Every lane finishes a slice before any lane starts the next. Other-lane references only
    // reach finished slices, which is why this sequential order matches a parallel fill.
    for (uint32_t slice = 0; slice < kSlices; ++slice) {
      for (uint32_t lane = 0; lane < a.lanes; ++lane) {
        if (!FillSegment(a, pass, lane, slice)) return TArgon2Result::Stopped;
      }
    }
  }

  TBlock last = a.At(0, a.laneLength - 1);
  for (uint32_t lane = 1; lane < a.lanes; ++lane) {
    const TBlock& other = a.At(lane, a.laneLength - 1);
    for (size_t k = 0; k < kBlockWords; ++k) last.v[k] ^= other.v[k];
  }
  uint8_t bytes[kBlockBytes];
  StoreBlock(bytes, last);
  VariableHash(bytes, sizeof bytes, tag, static_cast<uint32_t>(tagSize));
  // Zeroes the blocks before unique_ptr frees them.
  std::memset(memory.get(), 0, blockCount * sizeof(TBlock));
  return TArgon2Result::Done;
}
