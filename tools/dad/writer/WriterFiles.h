// Host files for the writer: the archive being written and the sources it reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "dad/writer/WriterTypes.h"

namespace dad {

// The archive being written; every failure raises WriterError.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t size);
  void Write(const Bytes& bytes) { Write(bytes.data(), bytes.size()); }
  void WriteWord(int32_t value);
  int64_t Position();
  void SeekTo(int64_t offset);
  // Cuts the file at the current position.
  void TruncateHere();
  // The `size` bytes written from `offset` on, handed to `sink` in pieces;
  // the position is then at their end.
  void ReadBack(int64_t offset, int64_t size, const std::function<void(const uint8_t*, size_t)>& sink);
  // Flushes and closes; raises when the data did not reach the file.
  void Close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

// The content of an entry or the stub, from memory or from a host file, read
// in pieces so that a large file is never held whole.
class SourceReader {
 public:
  SourceReader(const Bytes& bytes, const std::string& path);
  ~SourceReader();
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  int64_t Size() const { return size_; }
  // Up to `capacity` bytes; 0 at the end.
  size_t Read(uint8_t* buffer, size_t capacity);
  void Rewind();

 private:
  const Bytes& bytes_;
  std::string path_;
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// Copies the source's first `count` bytes to the output; returns the count.
int64_t CopySource(SourceReader& source, OutputFile& out, int64_t count);

// std::fopen for a host path in UTF-8, on Windows too, where the narrow
// fopen would read the path in the ANSI code page.
std::FILE* OpenHostFile(const std::string& path, const char* mode);

}  // namespace dad
