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
#include "platform/Clock.h"

namespace {

constexpr int32_t kBlockSize = 16;
// Ciphertext decrypted at a time: one input piece of the inflating stream.
constexpr int32_t kPieceSize = TDecompressionStream::kInputPieceSize;
// The longest stretch of work between two reports, each of which lets the
// window's messages through: a click on Cancel waits about this long, plus a
// tick of the clock (GetTickCount moves in steps of about 16 ms).
constexpr uint32_t kReportIntervalMs = 30;

// Copies exactly `count` (more than 0) bytes; false when the source delivers
// fewer or the destination takes fewer.
bool CopyExactly(TStream& source, TStream& dest, int64_t count) { return dest.CopyFrom(source, count) == count; }

// The plaintext of a body as a read-only stream over the archive: each piece
// of ciphertext is decrypted when the reader gets to it, the CBC chain carried
// from one piece to the next. Reports the bytes decrypted about every
// twentieth of the body, and whenever kReportIntervalMs has passed since the
// last report. Once the session is ending it delivers nothing more.
class TBodyPlainStream : public TStream {
 public:
  TBodyPlainStream(TMainForm& form, int32_t size, const TKeyBlock& key)
      : form_(form), archive_(*form.ArchiveStream), size_(size),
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

  // For work that takes no new input, such as inflating (one piece of
  // compressed input can give 64 MB): reports again when the interval has
  // passed. False once the session is ending: the entry is to be given up.
  bool KeepResponsive() {
    if (ReportDue()) Report(decrypted_);
    return !form_.SessionEnding;
  }

  // A body taken counts as decrypted whole, its unread padding included.
  void Finish() {
    if (reported_ != size_) Report(size_);
  }

 private:
  bool Refill() {
    const int32_t wanted = std::min(size_ - decrypted_, kPieceSize);
    if (wanted == 0 || form_.SessionEnding || archive_.ReadUpTo(piece_.data(), wanted) != wanted) return false;
    DecryptCbcBlocks(schedule_, chain_.data(), piece_.data(), wanted / kBlockSize);
    decrypted_ += wanted;
    filled_ = wanted;
    next_ = 0;
    if (decrypted_ == size_ || decrypted_ - reported_ >= size_ / 20 || ReportDue()) Report(decrypted_);
    return true;
  }

  bool ReportDue() const { return platform::Milliseconds() - reportedAt_ >= kReportIntervalMs; }

  // The interval counts from the end of the report: the messages it let
  // through are not work on the body.
  void Report(int32_t done) {
    reported_ = done;
    if (form_.DecryptProgress) form_.DecryptProgress(done);
    reportedAt_ = platform::Milliseconds();
  }

  TMainForm& form_;
  TStream& archive_;
  const int32_t size_;
  TKeySchedule schedule_;
  TAesBlock chain_{};  // the zero IV, then the last ciphertext block
  std::vector<uint8_t> piece_;
  int32_t filled_ = 0, next_ = 0;  // plaintext in piece_, and how much was read
  int32_t decrypted_ = 0, reported_ = 0;
  uint32_t reportedAt_ = 0;
  int64_t position_ = 0;
};

// PlainSize bytes inflated from the plaintext, in pieces, keeping the window
// responsive between them. Taking them may stop short of the zlib check value:
// the rest of the stream is read on to it, so that damaged data is not taken
// for a good file. Data that goes on beyond PlainSize is cut there, but it too
// must pass the check.
bool CopyInflated(TMainForm& form, const TEntryHeader& header, TBodyPlainStream& plain, TStream& dest) {
  TDecompressionStream inflater(plain);
  form.EntryPlainSize = header.PlainSize;
  if (form.DecompressProgress) form.DecompressProgress(inflater);
  std::vector<uint8_t> piece(kPieceSize);
  for (int32_t left = header.PlainSize; left > 0;) {
    const int32_t got = inflater.Read(piece.data(), std::min(left, kPieceSize));
    if (got <= 0 || dest.Write(piece.data(), got) != got || !plain.KeepResponsive()) return false;
    left -= got;
  }
  while (inflater.Read(piece.data(), kPieceSize) > 0) {
    if (!plain.KeepResponsive()) return false;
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
    TBodyPlainStream plain(form, header.EncryptedSize, key);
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
