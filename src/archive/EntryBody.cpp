// An entry body moved from the archive to its destination in bounded pieces:
// the ciphertext is read and decrypted one piece at a time and, for a
// compressed entry, inflated as it arrives, so that the memory an entry takes
// does not grow with its size.
#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/Entries.h"
#include "base/DecompressionStream.h"
#include "crypto/Aes.h"

namespace {

constexpr int32_t kBlockSize = 16;
// Ciphertext decrypted at a time: one input piece of the inflating stream.
constexpr int32_t kPieceSize = TDecompressionStream::kInputPieceSize;

// Copies exactly `count` (more than 0) bytes; false when the source delivers
// fewer or the destination takes fewer.
bool CopyExactly(TStream& source, TStream& dest, int64_t count) { return dest.CopyFrom(source, count) == count; }

// The plaintext of a body as a read-only stream over the archive: each piece
// of ciphertext is decrypted when the reader gets to it, the CBC chain carried
// from one piece to the next. Reports the bytes decrypted, about every
// twentieth of the body.
class TBodyPlainStream : public TStream {
 public:
  TBodyPlainStream(TStream& archive, int32_t size, const TKeyBlock& key, TProgressProc progress)
      : archive_(archive), size_(size), progress_(progress),
        piece_(static_cast<size_t>(std::min(size, kPieceSize))) {
    BuildKeySchedule(key, schedule_);
    InvertKeySchedule(schedule_);
    Report(0);
  }

  int32_t Read(void* buffer, int32_t count) override {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count && (next_ < filled_ || Refill())) {
      const int32_t moved = std::min(count - done, filled_ - next_);
      std::memcpy(out + done, piece_.data() + next_, static_cast<size_t>(moved));
      next_ += moved;
      done += moved;
    }
    position_ += done;
    return done;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  // Only the position can be asked (the inflating stream notes where it starts).
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    return offset == 0 && origin == SeekOrigin::Current ? position_ : -1;
  }
  int64_t Size() override { return size_; }

  // A body taken counts as decrypted whole, its unread padding included.
  void Finish() {
    if (reported_ != size_) Report(size_);
  }

 private:
  bool Refill() {
    const int32_t wanted = std::min(size_ - decrypted_, kPieceSize);
    if (wanted == 0 || archive_.ReadUpTo(piece_.data(), wanted) != wanted) return false;
    DecryptCbcBlocks(schedule_, chain_.data(), piece_.data(), wanted / kBlockSize);
    decrypted_ += wanted;
    filled_ = wanted;
    next_ = 0;
    if (decrypted_ == size_ || decrypted_ - reported_ >= size_ / 20) Report(decrypted_);
    return true;
  }

  void Report(int32_t done) {
    reported_ = done;
    if (progress_) progress_(done);
  }

  TStream& archive_;
  const int32_t size_;
  const TProgressProc progress_;
  TKeySchedule schedule_;
  TAesBlock chain_{};  // the zero IV, then the last ciphertext block
  std::vector<uint8_t> piece_;
  int32_t filled_ = 0, next_ = 0;  // plaintext in piece_, and how much was read
  int32_t decrypted_ = 0, reported_ = 0;
  int64_t position_ = 0;
};

// PlainSize bytes inflated from the plaintext. Taking them may stop short of
// the zlib check value: the rest of the stream is read on to it, so that
// damaged data is not taken for a good file. Data that goes on beyond
// PlainSize is cut there, but it too must pass the check.
bool CopyInflated(TMainForm& form, const TEntryHeader& header, TStream& plain, TStream& dest) {
  TDecompressionStream inflater(plain);
  form.EntryPlainSize = header.PlainSize;
  if (form.DecompressProgress) form.DecompressProgress(inflater);
  if (!CopyExactly(inflater, dest, header.PlainSize)) return false;
  std::vector<uint8_t> beyond(kPieceSize);
  while (inflater.Read(beyond.data(), kPieceSize) > 0) {
  }
  return inflater.Finished();
}

}  // namespace

bool CopyEntryBody(TMainForm& form, const TEntryHeader& header, const TKeyBlock& key, TStream& dest) {
  // No body: an empty file, unless the header promises content.
  if (header.EncryptedSize == 0) return header.PlainSize == 0;
  if (header.EncryptedSize % kBlockSize != 0 || header.PlainSize < 0) return false;
  if (IsCompressed(header) && header.PlainSize == 0) return false;
  try {
    form.ProgressTotal = header.EncryptedSize;
    TBodyPlainStream plain(*form.ArchiveStream, header.EncryptedSize, key, form.DecryptProgress);
    bool taken;
    if (IsCompressed(header)) {
      taken = CopyInflated(form, header, plain, dest);
    } else {
      taken = CopyExactly(plain, dest, header.PlainSize == 0 ? header.EncryptedSize : header.PlainSize);
    }
    if (taken) plain.Finish();
    return taken;
  } catch (...) {
    return false;
  }
}
