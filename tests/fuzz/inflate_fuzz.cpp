// TDecompressionStream on any data, its source delivering in pieces of random
// sizes and its reader asking for random counts. It must give what one read
// of a whole source gives, keep its position equal to the bytes delivered,
// give the same bytes again after a restart, and fail only with
// EDecompressionError.
//
// Input: 4 bytes that seed the piece sizes, then the data.
#include <algorithm>
#include <vector>

#include "base/DecompressionStream.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Bounds what a small input may inflate to, so that a bomb costs no time. It
// is twice zlib's window, and reads in pieces come up to it from both sides.
constexpr int32_t kOutputLimit = 1 << 16;
// The most a piece asks for or a source gives at a time: beyond the stream's
// own input piece (TDecompressionStream::kInputPieceSize) and kOutputLimit.
constexpr int32_t kLargestPiece = 70000;

class PieceSizes {
 public:
  explicit PieceSizes(uint32_t seed) : state_(seed | 1) {}
  // 1 to `most`, small ones often.
  int32_t Next(int32_t most) {
    state_ = state_ * 1103515245u + 12345u;
    const uint32_t bits = state_ >> 8;
    const int32_t cap = (bits & 3) == 0 ? most : std::min<int32_t>(most, 97);
    return 1 + static_cast<int32_t>(bits % static_cast<uint32_t>(cap));
  }

 private:
  uint32_t state_;
};

// A memory source that hands out fewer bytes than asked, as a slow file may.
class PiecedSource : public TStream {
 public:
  PiecedSource(TMemoryStream& data, PieceSizes& sizes) : data_(data), sizes_(sizes) {}
  int32_t Read(void* buffer, int32_t count) override {
    return data_.Read(buffer, std::min(count, sizes_.Next(kLargestPiece)));
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return data_.Seek(offset, origin); }

 private:
  TMemoryStream& data_;
  PieceSizes& sizes_;
};

struct Outcome {
  std::vector<uint8_t> bytes;
  bool failed = false;
};

Outcome ReadWhole(TDecompressionStream& inflater) {
  Outcome outcome;
  outcome.bytes.resize(kOutputLimit);
  try {
    outcome.bytes.resize(static_cast<size_t>(inflater.Read(outcome.bytes.data(), kOutputLimit)));
  } catch (const EDecompressionError&) {
    outcome.bytes.clear();
    outcome.failed = true;
  }
  return outcome;
}

Outcome ReadInPieces(TDecompressionStream& inflater, PieceSizes& sizes) {
  Outcome outcome;
  outcome.bytes.reserve(kOutputLimit);
  std::vector<uint8_t> piece(kLargestPiece);
  try {
    while (outcome.bytes.size() < static_cast<size_t>(kOutputLimit)) {
      const int32_t left = kOutputLimit - static_cast<int32_t>(outcome.bytes.size());
      const int32_t got = inflater.Read(piece.data(), std::min(left, sizes.Next(kLargestPiece)));
      if (got == 0) break;
      outcome.bytes.insert(outcome.bytes.end(), piece.begin(), piece.begin() + got);
      fuzz::Require(inflater.Position() == static_cast<int64_t>(outcome.bytes.size()),
                    "the position is the count of inflated bytes delivered");
    }
  } catch (const EDecompressionError&) {
    outcome.failed = true;
  }
  return outcome;
}

bool Reached(const Outcome& outcome) { return outcome.bytes.size() == static_cast<size_t>(kOutputLimit); }

void Compare(const Outcome& whole, const Outcome& pieced) {
  // At the limit one reader may have met the check value or an error the other
  // stopped short of: only the bytes both delivered are comparable.
  if (Reached(whole) || Reached(pieced)) {
    const size_t n = std::min(whole.bytes.size(), pieced.bytes.size());
    fuzz::Require(std::equal(whole.bytes.begin(), whole.bytes.begin() + n, pieced.bytes.begin()),
                  "pieces give the bytes one read gives");
    return;
  }
  fuzz::Require(whole.failed == pieced.failed, "pieces fail where one read fails");
  if (!whole.failed) fuzz::Require(whole.bytes == pieced.bytes, "pieces give the bytes one read gives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t seed = 0;
  for (size_t i = 0; i < 4 && i < size; ++i) seed = seed << 8 | data[i];
  TMemoryStream source;
  if (size > 4) source.Write(data + 4, static_cast<int32_t>(size - 4));
  source.SetPosition(0);

  TDecompressionStream plain(source);
  const Outcome whole = ReadWhole(plain);

  PieceSizes sizes(seed);
  source.SetPosition(0);
  PiecedSource pieced(source, sizes);
  TDecompressionStream inflater(pieced);
  int reports = 0;
  inflater.OnProgress = [&reports](TDecompressionStream&) { ++reports; };
  const Outcome first = ReadInPieces(inflater, sizes);
  Compare(whole, first);
  fuzz::Require(size <= 4 || reports > 0, "a piece taken is reported");

  inflater.SetPosition(0);
  fuzz::Require(inflater.Position() == 0, "a restart sets the position to 0");
  const Outcome again = ReadInPieces(inflater, sizes);
  Compare(whole, again);
  return 0;
}
