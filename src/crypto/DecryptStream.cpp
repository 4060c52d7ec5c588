// CBC decryption from stream to stream.
//
// Data moves in batches of kBatchSize bytes, while progress is reported as if
// the blocks had been moved one at a time: the same calls with the same counts,
// and the same errors after the same whole blocks have reached the destination.
#include "crypto/DecryptStream.h"

#include <algorithm>
#include <vector>

#include "crypto/CbcDecryptor.h"

namespace {

constexpr int32_t kBatchSize = 65536;

// Count 0: the whole source from its start. Otherwise what is left of Count
// behind the position; a negative Count or a position past the end gives 0.
int64_t SizeToDecrypt(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    return std::max<int64_t>(source.Size(), 0);
  }
  const int64_t left = source.Size() - source.Position();
  return std::max<int64_t>(std::min(count, left), 0);
}

// Reports after every block that brings the bytes since the last report up to
// a twentieth of the size, and the full size at the end: every `step_` blocks,
// counted without a turn per block, which would cost as much as the decryption.
class TProgressReport {
 public:
  TProgressReport(int64_t size, TProgressProc progress)
      : size_(size),
        step_(std::max<int64_t>((size / 20 + kAesBlockSize - 1) / kAesBlockSize, 1)),
        progress_(progress) {}

  void BlocksWritten(int64_t blocks) {
    while (blocks > 0) {
      const int64_t taken = std::min(blocks, step_ - sinceReport_);
      blocks -= taken;
      done_ += taken * kAesBlockSize;
      sinceReport_ += taken;
      if (sinceReport_ == step_) {
        Report(done_);
        sinceReport_ = 0;
      }
    }
  }
  void Finish() { Report(size_); }

 private:
  void Report(int64_t done) {
    if (progress_) progress_(static_cast<int32_t>(done));
  }

  const int64_t size_;
  const int64_t step_;  // blocks
  const TProgressProc progress_;
  int64_t done_ = 0;
  int64_t sinceReport_ = 0;  // blocks
};

}  // namespace

void DecryptStream(TStream& source, int64_t count, const TAesKey& key, const TAesBlock& iv, TStream& dest,
                   TProgressProc progress) {
  TCbcDecryptor decryptor(key, iv);
  if (progress) progress(0);

  const int64_t size = SizeToDecrypt(source, count);
  if (size == 0) return;
  if (size % kAesBlockSize != 0) throw EAESError("Invalid buffer size for decryption");

  TProgressReport report(size, progress);
  std::vector<uint8_t> batch(static_cast<size_t>(std::min<int64_t>(size, kBatchSize)));
  for (int64_t remaining = size; remaining > 0;) {
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(remaining, kBatchSize));
    const int32_t arrived = source.ReadUpTo(batch.data(), wanted);
    const int32_t whole = arrived - arrived % kAesBlockSize;
    decryptor.Decrypt(batch.data(), whole / kAesBlockSize);
    const int32_t written = dest.WriteUpTo(batch.data(), whole);
    report.BlocksWritten(written / kAesBlockSize);
    if (written < whole) throw Exception("Stream write error");
    if (arrived < wanted) throw Exception("Stream read error");
    remaining -= wanted;
  }
  report.Finish();
}
