#include "base/DecompressionStream.h"

#include <zlib.h>

#include <vector>

namespace {

const char kInvalidOperation[] = "Invalid stream operation";
const char kInvalidData[] = "error";

}  // namespace

struct TDecompressionStream::State {
  explicit State(TStream& from) : source(from), start(from.Position()) {}

  TStream& source;
  int64_t start;  // where the zlib data begins in the source
  z_stream inflater{};
  std::vector<uint8_t> piece = std::vector<uint8_t>(kInputPieceSize);
  int64_t position = 0;  // inflated bytes delivered since the last restart
  bool finished = false;
};

TDecompressionStream::TDecompressionStream(TStream& source) : state_(std::make_unique<State>(source)) {
  if (inflateInit(&state_->inflater) != Z_OK) throw EDecompressionError(kInvalidData);
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&state_->inflater); }

int32_t TDecompressionStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  State& s = *state_;
  z_stream& z = s.inflater;
  // Inflate straight into the caller's buffer: large reads cost no extra copy.
  z.next_out = static_cast<Bytef*>(buffer);
  z.avail_out = static_cast<uInt>(count);
  while (z.avail_out > 0 && !s.finished) {
    bool usedUp = false;
    if (z.avail_in == 0) {
      int32_t taken = s.source.Read(s.piece.data(), kInputPieceSize);
      usedUp = taken <= 0;
      if (!usedUp) {
        z.next_in = s.piece.data();
        z.avail_in = static_cast<uInt>(taken);
        // Reported before the piece is inflated, so the first report shows 0.
        if (OnProgress) OnProgress(*this);
      }
    }
    uInt room = z.avail_out;
    int result = inflate(&z, Z_NO_FLUSH);
    s.position += room - z.avail_out;
    if (result == Z_STREAM_END) {
      s.finished = true;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      throw EDecompressionError(kInvalidData, z.msg != nullptr ? z.msg : "");
    }
    // A used-up source ends the read only once zlib has nothing left to give:
    // it may hold output for input it took earlier, which a small read left
    // behind. Otherwise how much arrives would depend on the reads' sizes.
    if (usedUp && z.avail_out == room) break;
  }
  return count - static_cast<int32_t>(z.avail_out);
}

int32_t TDecompressionStream::Write(const void*, int32_t) { throw EDecompressionError(kInvalidOperation); }

int64_t TDecompressionStream::Seek(int64_t offset, SeekOrigin origin) {
  State& s = *state_;
  if (offset == 0 && origin == SeekOrigin::Current) return s.position;
  if (offset != 0 || origin != SeekOrigin::Begin) throw EDecompressionError(kInvalidOperation);
  inflateReset(&s.inflater);
  s.inflater.avail_in = 0;
  s.source.Seek(s.start, SeekOrigin::Begin);
  s.position = 0;
  s.finished = false;
  return 0;
}

int64_t TDecompressionStream::Size() { throw EDecompressionError(kInvalidOperation); }

bool TDecompressionStream::Finished() const { return state_->finished; }
