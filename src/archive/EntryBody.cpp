// An entry body moved from the archive to its destination in bounded pieces:
// the ciphertext is read and decrypted one piece at a time and, for a
// compressed entry, inflated as it arrives, so that the memory an entry takes
// does not grow with its size.
#include "archive/EntryBody.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "archive/WalkSeam.h"
#include "base/DecompressionStream.h"
#include "crypto/CbcDecryptor.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace {

// Ciphertext decrypted at a time: one input piece of the inflating stream.
constexpr int32_t kPieceSize = kBodyPieceSize;
static_assert(kBodyPieceSize == TDecompressionStream::kInputPieceSize, "one piece in and out");
// The longest stretch of work between two reports, each of which lets the
// window's messages through: a click on Cancel waits about this long, plus a
// tick of the clock (GetTickCount moves in steps of about 16 ms).
constexpr uint32_t kReportIntervalMs = 30;

const char kShortData[] = "the data ends before its stated size";
const char kWriteFault[] = "the file cannot be written whole";
const char kSessionEnded[] = "given up: the session is ending";

// The plaintext of a body as a read-only stream over the archive: each piece
// of ciphertext is decrypted when the reader gets to it, the CBC chain carried
// from one piece to the next. Reports the bytes decrypted about every
// twentieth of the body, and whenever kReportIntervalMs has passed since the
// last report. Once the session is ending it delivers nothing more.
class TBodyPlainStream : public TStream {
 public:
  TBodyPlainStream(TMainForm& form, int32_t size, const TBodyCipher& cipher)
      : form_(form),
        archive_(*form.ArchiveStream),
        size_(size),
        tag_(cipher.Tag),
        decryptor_(cipher.Key, cipher.Iv),
        piece_(static_cast<size_t>(std::min(size, kPieceSize))) {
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

  // The ciphertext not yet read, into the tag only: what follows the end of
  // a zlib stream is covered too. False when it cannot be read whole.
  bool FeedRestToTag() {
    for (int32_t left = size_ - decrypted_; left > 0;) {
      const int32_t wanted = std::min(left, kPieceSize);
      if (archive_.ReadUpTo(piece_.data(), wanted) != wanted) return false;
      tag_->Update(piece_.data(), static_cast<size_t>(wanted));
      left -= wanted;
      decrypted_ += wanted;
    }
    return true;
  }

 private:
  bool Refill() {
    const int32_t wanted = std::min(size_ - decrypted_, kPieceSize);
    if (wanted == 0 || form_.SessionEnding || archive_.ReadUpTo(piece_.data(), wanted) != wanted) return false;
    if (tag_ != nullptr) tag_->Update(piece_.data(), static_cast<size_t>(wanted));
    decryptor_.Decrypt(piece_.data(), wanted / kAesBlockSize);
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
    if (form_.Hooks.DecryptProgress) form_.Hooks.DecryptProgress(done);
    reportedAt_ = platform::Milliseconds();
  }

  TMainForm& form_;
  TStream& archive_;
  const int32_t size_;
  THmacSha256* tag_;
  TCbcDecryptor decryptor_;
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
std::string CopyInflated(TMainForm& form, const TEntryHeader& header, TBodyPlainStream& plain, TStream& dest) {
  TDecompressionStream inflater(plain);
  form.EntryPlainSize = header.PlainSize;
  if (form.Hooks.DecompressProgress) form.Hooks.DecompressProgress(inflater);
  std::vector<uint8_t> piece(kPieceSize);
  for (int32_t left = header.PlainSize; left > 0;) {
    const int32_t got = inflater.Read(piece.data(), std::min(left, kPieceSize));
    if (got <= 0) return kShortData;
    if (dest.WriteUpTo(piece.data(), got) != got) return kWriteFault;
    if (!plain.KeepResponsive()) return kSessionEnded;
    left -= got;
  }
  while (inflater.Read(piece.data(), kPieceSize) > 0) {
    if (!plain.KeepResponsive()) return kSessionEnded;
  }
  return inflater.Finished() ? "" : "the data ends before the zlib check value";
}

// Exactly `count` (more than 0) plaintext bytes.
std::string CopyPlain(TBodyPlainStream& plain, TStream& dest, int64_t count) {
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<int64_t>(count, kPieceSize)));
  for (int64_t left = count; left > 0;) {
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(left, kPieceSize));
    const int32_t got = plain.ReadUpTo(piece.data(), wanted);
    if (dest.WriteUpTo(piece.data(), got) != got) return kWriteFault;
    if (got < wanted) return kShortData;
    left -= got;
  }
  return "";
}

// Why the header alone rules the body out, or "".
std::string HeaderProblem(const TEntryHeader& header) {
  if (header.EncryptedSize == 0) {
    return header.PlainSize == 0 ? "" : "it has no body but states a size of " + std::to_string(header.PlainSize);
  }
  if (header.EncryptedSize % kAesBlockSize != 0) return "the body is not a whole number of AES blocks";
  if (header.PlainSize < 0) return "its stated size is negative";
  if (IsCompressed(header) && header.PlainSize == 0) return "it is compressed but states no size";
  return "";
}

std::string TakeBody(TMainForm& form, const TEntryHeader& header, const TBodyCipher& cipher, TStream& dest) {
  form.ProgressTotal = header.EncryptedSize;
  TBodyPlainStream plain(form, header.EncryptedSize, cipher);
  std::string problem;
  if (IsCompressed(header)) {
    problem = CopyInflated(form, header, plain, dest);
  } else {
    problem = CopyPlain(plain, dest, header.PlainSize == 0 ? header.EncryptedSize : header.PlainSize);
  }
  if (problem.empty() && cipher.Tag != nullptr && !plain.FeedRestToTag()) problem = kShortData;
  if (problem.empty()) plain.Finish();
  // A body cut short by the end of the session is given up, not damaged.
  if (!problem.empty() && form.SessionEnding) problem = kSessionEnded;
  return problem;
}

// What `move` returns, or its failure in words.
template <typename Move>
std::string FailureInWords(Move&& move) {
  try {
    return move();
  } catch (const EDecompressionError& error) {
    return error.Detail().empty() ? "the zlib data is invalid" : "the zlib data is invalid (" + error.Detail() + ")";
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "it cannot be taken";
  }
}

void AddWord(THmacSha256& tag, int32_t word) {
  uint8_t bytes[kWordSize];
  StoreLe32(bytes, static_cast<uint32_t>(word));
  tag.Update(bytes, sizeof bytes);
}

// The tag over what precedes the body: index, EntryCount, then the entry's
// bytes as stored from its first header word to the end of its name
// ciphertext, read again from the archive. Leaves the archive at the body;
// empty when those bytes cannot be read.
std::optional<THmacSha256> TagBeforeBody(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys) {
  std::optional<THmacSha256> tag(std::in_place, keys.Tag.data(), keys.Tag.size());
  AddWord(*tag, entry.Index);
  AddWord(*tag, keys.TaggedEntryCount);
  const int32_t stored = kEntryHeaderSize + kWordSize + entry.NameLength;
  std::vector<uint8_t> bytes(static_cast<size_t>(stored));
  TStream& archive = *form.ArchiveStream;
  if (archive.Seek(entry.BodyOffset - stored, SeekOrigin::Begin) != entry.BodyOffset - stored ||
      archive.ReadUpTo(bytes.data(), stored) != stored) {
    return std::nullopt;
  }
  tag->Update(bytes.data(), bytes.size());
  return tag;
}

// The stored tag of the entry equals `computed`.
bool StoredTagIs(TMainForm& form, const TEntryRecord& entry, const TSha256Digest& computed) {
  TStream& archive = *form.ArchiveStream;
  TSha256Digest stored{};
  return archive.Seek(entry.BodyOffset + entry.Header.EncryptedSize, SeekOrigin::Begin) ==
             entry.BodyOffset + entry.Header.EncryptedSize &&
         archive.ReadUpTo(stored.data(), kEntryTagSize) == kEntryTagSize &&
         TagsEqual(stored.data(), computed.data(), stored.size());
}

// The whole body read again through the tag, and compared.
bool EntryTagMatches(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys) {
  std::optional<THmacSha256> before = TagBeforeBody(form, entry, keys);
  if (!before) return false;
  THmacSha256& tag = *before;
  TStream& archive = *form.ArchiveStream;
  std::vector<uint8_t> piece(static_cast<size_t>(std::min(entry.Header.EncryptedSize, kBodyPieceSize)));
  for (int32_t left = entry.Header.EncryptedSize; left > 0;) {
    const int32_t wanted = std::min(left, kBodyPieceSize);
    if (archive.ReadUpTo(piece.data(), wanted) != wanted) return false;
    tag.Update(piece.data(), static_cast<size_t>(wanted));
    left -= wanted;
  }
  return StoredTagIs(form, entry, tag.Finish());
}

// dest as the body copy sees it when it takes a body an engine handed back:
// the first `handed` bytes went to dest already (or up to `faultAt`, where it
// took no more), so they count as written without being written again; what
// follows goes to dest.
class TReplayStream : public TStream {
 public:
  TReplayStream(TStream& dest, int64_t handed, int64_t faultAt)
      : dest_(dest), handed_(handed), takenUpTo_(faultAt >= 0 ? faultAt : handed) {}

  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    int32_t moved = 0;
    if (position_ >= handed_) {
      moved = dest_.Write(buffer, count);
    } else if (position_ < takenUpTo_) {
      moved = static_cast<int32_t>(std::min<int64_t>(count, takenUpTo_ - position_));
    }
    position_ += moved;
    return moved;
  }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    return offset == 0 && origin == SeekOrigin::Current ? position_ : -1;
  }

 private:
  TStream& dest_;
  const int64_t handed_, takenUpTo_;
  int64_t position_ = 0;
};

// The engine's way first; what it hands back, the body copy takes.
std::string TakeThroughEngine(TMainForm& form, TBodyEngine& engine, const TEntryHeader& header,
                              const TBodyCipher& cipher, TStream& dest) {
  const TBodyAttempt attempt = engine.MoveBody(form, header, cipher.Key, dest);
  if (attempt.Taken) return "";
  if (attempt.Handed == 0) return TakeBody(form, header, cipher, dest);
  TReplayStream replay(dest, attempt.Handed, attempt.FaultAt);
  return TakeBody(form, header, cipher, replay);
}

}  // namespace

bool CopyEntryBody(TMainForm& form, const TEntryHeader& header, const TBodyCipher& cipher, TStream& dest,
                   std::string* problem) {
  std::string why = HeaderProblem(header);
  // The engines know today's form only: a zero IV and no tag.
  TBodyEngine* engine = cipher.Tag == nullptr && cipher.Iv == TAesBlock{} ? form.Hooks.BodyEngine : nullptr;
  if (why.empty() && header.EncryptedSize > 0) {
    why = FailureInWords([&] {
      return engine ? TakeThroughEngine(form, *engine, header, cipher, dest) : TakeBody(form, header, cipher, dest);
    });
  }
  if (problem != nullptr) *problem = why;
  return why.empty();
}

bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, TStream& dest,
                      std::string* problem) {
  if (!keys.Authenticated) {
    form.ArchiveStream->SetPosition(entry.BodyOffset);
    return CopyEntryBody(form, entry.Header, TBodyCipher{keys.Cipher, {}, nullptr}, dest, problem);
  }
  std::optional<THmacSha256> tag = TagBeforeBody(form, entry, keys);
  std::string why;
  if (!tag) {
    why = kAuthenticationFails;
  } else if (CopyEntryBody(form, entry.Header, {keys.Cipher, EntryIv(keys, TCipherText::Body, entry.Index), &*tag},
                           dest, &why)) {
    if (!StoredTagIs(form, entry, tag->Finish())) why = kAuthenticationFails;
  } else {
    why = AuthenticatedProblem(form, entry, keys, why);
  }
  if (problem != nullptr) *problem = why;
  return why.empty();
}

std::string AuthenticatedProblem(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                 const std::string& problem) {
  if (!keys.Authenticated || problem.empty() || problem == kAuthenticationFails || form.SessionEnding) {
    return problem;
  }
  return EntryTagMatches(form, entry, keys) ? problem : kAuthenticationFails;
}
