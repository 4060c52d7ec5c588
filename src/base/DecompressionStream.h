// Inflating read stream over zlib (RFC 1950).
//
// Reads compressed input from the source, starting where the source stood when
// the stream was made, in pieces of kInputPieceSize bytes, and calls OnProgress
// with itself each time it has taken a piece, before inflating it. Position is
// the count of inflated bytes delivered so far; setting it to 0 starts again
// from the beginning. It has no size. Invalid data raises EDecompressionError
// "error"; a used-up source delivers fewer bytes than asked.
#pragma once

#include <functional>
#include <memory>

#include "base/Exception.h"
#include "base/Stream.h"

class EDecompressionError : public Exception {
 public:
  explicit EDecompressionError(std::string message, std::string detail = "")
      : Exception(std::move(message)), detail_(std::move(detail)) {}
  // zlib's own words for invalid data ("incorrect data check"), or "".
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

class TDecompressionStream : public TStream {
 public:
  static constexpr int32_t kInputPieceSize = 65536;

  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  // Raises EDecompressionError "Invalid stream operation".
  int32_t Write(const void* buffer, int32_t count) override;
  // Only position 0 (restart) and asking the position are allowed; anything
  // else raises EDecompressionError "Invalid stream operation".
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  // Raises EDecompressionError "Invalid stream operation".
  int64_t Size() override;

  // True once the zlib stream has ended (its check value was good).
  bool Finished() const;

  std::function<void(TDecompressionStream&)> OnProgress;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
