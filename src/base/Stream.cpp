/*
 * Holds the shared stream logic and two streams built on it. TStream gives its subclasses Size,
 * CopyFrom and the ReadUpTo/WriteUpTo loops, all built on their virtual Read, Write and Seek.
 * TMemoryStream keeps its bytes in a vector with its own position. TFileStream passes each call to
 * a platform file handle and turns a missing handle into an empty stream.
 */
#include "base/Stream.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"

// The size is the offset of the end. The later seek to Begin puts the caller's position back.
int64_t TStream::Size() {
  int64_t here = Position();
  int64_t end = Seek(0, SeekOrigin::End);
  Seek(here, SeekOrigin::Begin);
  return end;
}

// With a count of 0 the source is rewound first and then copied whole. A negative count copies
// nothing and returns 0. A count of 100000 moves one piece of 61440 bytes and then one of 38560.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(count, 0), kCopyPieceSize)));
  int64_t written = 0;
  // Only what arrived is written, and a source that is used up ends the copy:
  // callers compare the result with the count they asked for.
  while (count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, kCopyPieceSize));
    int32_t got = source.Read(piece.data(), n);
    if (got <= 0) break;
    // If the destination takes less than it was given, the copy stops. The shortfall shows in the
    // returned count.
    const int32_t put = WriteUpTo(piece.data(), got);
    written += put;
    if (put < got) break;
    count -= got;
  }
  return written;
}

// --- TMemoryStream -----------------------------------------------------------

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  // A position at or past the end gives a negative or zero `available`, so the read delivers 0.
  int64_t available = Size() - position_;
  if (count <= 0 || available <= 0) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(count, available));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || position_ < 0) return 0;
  int64_t end = position_ + count;
  // Writing past the end grows the vector, and resize zero-fills the gap: with size 4 and position
  // 10, writing 2 bytes gives size 12 with bytes 4..9 zero.
  if (end > Size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : Size();
  // A target before 0 is refused and the position stays unchanged. A target past the end is
  // allowed.
  if (base + offset < 0) return -1;
  position_ = base + offset;
  return position_;
}

void TMemoryStream::Clear() {
  // Swapping with an empty vector releases the capacity, which clear() would keep.
  std::vector<uint8_t>().swap(data_);
  position_ = 0;
}

void TMemoryStream::SetSize(int64_t size) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
  // A negative size becomes 0, and a position past the new end is pulled back to it.
  position_ = std::min(position_, Size());
}

int32_t TStream::ReadUpTo(void* buffer, int32_t count) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const int32_t moved = Read(bytes + done, count - done);
    if (moved <= 0) break;
    done += moved;
  }
  return done;
}

int32_t TStream::WriteUpTo(const void* buffer, int32_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const int32_t moved = Write(bytes + done, count - done);
    if (moved <= 0) break;
    done += moved;
  }
  return done;
}

// The bytes a short read did not fill stay 0.
int32_t ReadInt32(TStream& stream) {
  uint8_t bytes[4] = {};
  stream.Read(bytes, 4);
  return LoadLeInt32(bytes);
}

bool TMemoryStream::SaveToFile(const std::string& path) const {
  TFileStream file(path, TFileStream::Mode::Create);
  if (!file.IsOpen()) return false;
  for (size_t done = 0; done < data_.size();) {
    // Written in pieces of at most 1 MiB so each count fits the int32 parameter. An empty stream
    // still creates an empty file.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(data_.size() - done, 1 << 20));
    if (file.WriteUpTo(data_.data() + done, n) != n) return false;
    done += static_cast<size_t>(n);
  }
  // The result of Close is returned, so a failure reported on close still gives false.
  return file.Close();
}

bool TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream file(path, TFileStream::Mode::OpenRead);
  if (!file.IsOpen()) return false;
  // The old content is dropped before the size is known, so a file whose size cannot be read
  // leaves the stream empty.
  Clear();
  int64_t size = file.Size();
  if (size < 0) return false;
  data_.resize(static_cast<size_t>(size));
  for (size_t done = 0; done < data_.size();) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(data_.size() - done, 1 << 20));
    if (file.ReadUpTo(data_.data() + done, n) != n) {
      // A short read leaves the stream empty rather than partly loaded.
      Clear();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// --- TFileStream -------------------------------------------------------------

namespace {

platform::FileHandle OpenFile(const std::string& path, TFileStream::Mode mode) {
  switch (mode) {
    case TFileStream::Mode::OpenRead: return platform::OpenFileForReading(path);
    case TFileStream::Mode::Create: return platform::CreateFileForWriting(path);
    case TFileStream::Mode::CreateNew: return platform::CreateNewFileDeletedOnClose(path);
  }
  // Reached only for a value outside the three modes. The stream then reports IsOpen() false.
  return platform::kNoFile;
}

}  // namespace

TFileStream::TFileStream(const std::string& path, Mode mode) : file_(OpenFile(path, mode)) {}

TFileStream::~TFileStream() { Close(); }

int32_t TFileStream::Read(void* buffer, int32_t count) {
  // A non-positive count returns 0 without touching the handle.
  return count > 0 ? platform::ReadFile(file_, buffer, count) : 0;
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  return count > 0 ? platform::WriteFile(file_, buffer, count) : 0;
}

// A file that could not be opened behaves as an empty one.
int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  return IsOpen() ? platform::SeekFile(file_, offset, origin) : 0;
}

int64_t TFileStream::Size() { return IsOpen() ? platform::FileSize(file_) : 0; }

bool TFileStream::Close() {
  if (!IsOpen()) return false;
  const bool closed = platform::CloseFile(file_);
  // The handle is reset, so the destructor's call to Close after an explicit one returns false and
  // does not close the handle a second time.
  file_ = platform::kNoFile;
  return closed;
}
