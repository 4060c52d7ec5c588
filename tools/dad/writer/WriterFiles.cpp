/*
 * Wraps the archive being written and the sources it reads in stdio files, and copies between
 * them. OutputFile is opened for both writing and reading, so a written range can be read back for
 * a tag, and the file can be cut after a body is rewritten shorter. SourceReader serves bytes from
 * memory or a host file, with its size fixed when it opens; CopySource moves them to the output in
 * pieces. Every failure raises WriterError with the system's error text.
 */
#include "dad/writer/WriterFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace dad {

namespace {

std::string Failure(const char* what, const std::string& path) {
  // errno must still be that of the failing call, which is why the message is built before any
  // later fclose.
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

// "w+b" creates or empties the file and also allows reading back what was written.
OutputFile::OutputFile(const std::string& path) : path_(path), file_(OpenHostFile(path, "w+b")) {
  if (!file_) throw WriterError(Failure("cannot create", path));
}

void OutputFile::ReadBack(int64_t offset, int64_t size, const std::function<void(const uint8_t*, size_t)>& sink) {
  SeekTo(offset);
  std::vector<uint8_t> piece(1 << 16);
  for (int64_t left = size; left > 0;) {
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
    if (std::fread(piece.data(), 1, wanted, file_) != wanted) throw WriterError(Failure("cannot read back", path_));
    sink(piece.data(), wanted);
    left -= static_cast<int64_t>(wanted);
  }
  // A write may follow a read only after a positioning call.
  SeekTo(offset + size);
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

void OutputFile::Write(const void* data, size_t size) {
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) throw WriterError(Failure("cannot write", path_));
}

void OutputFile::WriteWord(int32_t value) { Write(WordBytes(value)); }

int64_t OutputFile::Position() {
  off_t position = ftello(file_);
  if (position < 0) throw WriterError(Failure("cannot tell position in", path_));
  return position;
}

void OutputFile::SeekTo(int64_t offset) {
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) throw WriterError(Failure("cannot seek in", path_));
}

void OutputFile::TruncateHere() {
  const int64_t end = Position();
  // Buffered bytes are flushed first, so the file really reaches the position before ftruncate
  // cuts it there.
  if (std::fflush(file_) != 0 || ftruncate(fileno(file_), static_cast<off_t>(end)) != 0) {
    throw WriterError(Failure("cannot write", path_));
  }
}

void OutputFile::Close() {
  // file_ is cleared before fclose, so the destructor never closes it a second time, even when
  // fclose fails.
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) throw WriterError(Failure("cannot write", path_));
}

SourceReader::SourceReader(const Bytes& bytes, const std::string& path) : bytes_(bytes), path_(path) {
  if (path_.empty()) {
    // bytes_ is a reference: the caller's Bytes must outlive the reader.
    size_ = static_cast<int64_t>(bytes_.size());
    return;
  }
  file_ = OpenHostFile(path_, "rb");
  // The size is measured by seeking to the end; Read never goes past it, even if the file grows
  // meanwhile.
  if (!file_ || fseeko(file_, 0, SEEK_END) != 0 || (size_ = ftello(file_)) < 0 || fseeko(file_, 0, SEEK_SET) != 0) {
    std::string message = Failure("cannot read", path_);
    if (file_) std::fclose(file_);
    throw WriterError(message);
  }
}

SourceReader::~SourceReader() {
  if (file_) std::fclose(file_);
}

size_t SourceReader::Read(uint8_t* buffer, size_t capacity) {
  // Bounded by what remains of the measured size, so 0 means the end.
  size_t count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(capacity), size_ - position_));
  if (count == 0) return 0;
  if (!file_) {
    std::memcpy(buffer, bytes_.data() + position_, count);
  } else if (std::fread(buffer, 1, count, file_) != count) {
    // A file that shrinks while it is packed would leave a header that lies.
    throw WriterError(Failure("cannot read", path_));
  }
  position_ += static_cast<int64_t>(count);
  return count;
}

void SourceReader::Rewind() {
  position_ = 0;
  if (file_ && fseeko(file_, 0, SEEK_SET) != 0) throw WriterError(Failure("cannot seek in", path_));
}

int64_t CopySource(SourceReader& source, OutputFile& out, int64_t count) {
  std::vector<uint8_t> piece(1 << 20);
  int64_t total = 0;
  // Stops at `count` bytes or at the source's end; a shorter source gives a total below `count`.
  while (size_t n = source.Read(piece.data(), static_cast<size_t>(std::min<int64_t>(piece.size(), count - total)))) {
    out.Write(piece.data(), n);
    total += static_cast<int64_t>(n);
  }
  return total;
}

std::FILE* OpenHostFile(const std::string& path, const char* mode) {
#ifdef _WIN32
  // The mode is widened byte by byte, which holds for ASCII mode strings.
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return _wfopen(std::filesystem::u8path(path).c_str(), wideMode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace dad
