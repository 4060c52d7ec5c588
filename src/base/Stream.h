// Seekable byte streams.
//
// Reads and writes never raise: they return the count they moved, which callers
// may ignore. A file that cannot be opened reads as empty. Copies move at most
// kCopyPieceSize bytes at a time, and a copy of 0 bytes copies the whole source
// from its start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"

using platform::SeekOrigin;

class TStream {
 public:
  static constexpr int32_t kCopyPieceSize = 61440;

  virtual ~TStream() = default;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Returns the new position (-1 when the stream cannot seek there).
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }

  // Copies `count` bytes from the source's position to this stream's position;
  // count 0 copies the whole source from position 0. Returns the bytes written,
  // fewer than asked when the source ran out.
  int64_t CopyFrom(TStream& source, int64_t count);
  // Reads until `count` bytes have arrived or the stream delivers nothing
  // more; returns the bytes read.
  int32_t ReadUpTo(void* buffer, int32_t count);
  // Writes until `count` bytes are taken or the stream takes nothing more;
  // returns the bytes written.
  int32_t WriteUpTo(const void* buffer, int32_t count);
};

// A little-endian word at the stream's position, the way the archive stores
// its integers; 0 for the bytes not delivered.
int32_t ReadInt32(TStream& stream);

class TMemoryStream : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  // Frees the memory; size and position become 0.
  void Clear();
  void SetSize(int64_t size);
  uint8_t* Memory() { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }

  // Creates or replaces the file and writes every byte. Returns false when the
  // file could not be created or written whole; nothing is raised.
  bool SaveToFile(const std::string& path) const;
  // Replaces the content with the file's bytes; false when it cannot be read.
  bool LoadFromFile(const std::string& path);

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

class TFileStream : public TStream {
 public:
  enum class Mode { OpenRead, Create, CreateNew };

  // OpenRead: read access, others may read and write (the program's own file).
  // Create: creates or replaces, no sharing. CreateNew: a new file only, no
  // sharing, deleted when closed unless KeepOnClose was called first
  // (platform::CreateNewFileDeletedOnClose). A failure leaves IsOpen() false.
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  bool IsOpen() const { return file_ != platform::kNoFile; }
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override;
  // Closes the file (reads and writes then do nothing); false when it was not
  // open or the system reports a failure of the file.
  bool Close();
  // A CreateNew file stays once closed; false when it cannot (it then goes).
  bool KeepOnClose() { return platform::KeepFileOnClose(file_); }

 private:
  platform::FileHandle file_;
};
