// A faster inflater than zlib for the zlib streams of entry bodies, where dad
// is built with one (ISA-L's igzip, native builds); elsewhere Available() is
// false and every body inflates through zlib. It streams in bounded memory,
// so it serves a body of any size. Only its success counts: where it fails,
// the caller takes the body through zlib again, which words the failure.
// Its success is zlib's for every stream a deflater writes; zlib refuses a
// few Huffman code sets that no deflater writes (incomplete ones), which this
// one may decode: DeflateCheck (dad/parallel/DeflateCheck.h) walks beside it, so that
// such a stream goes to zlib too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dad {

class IgzipInflater {
 public:
  static bool Available();
  // Whether a stream that starts with these two bytes is one that zlib and
  // this inflater read alike: deflate with a 32 KiB window, no preset
  // dictionary, header check bits right. Any other goes to zlib.
  static bool TakesHeader(uint8_t cmf, uint8_t flg);

  IgzipInflater();
  ~IgzipInflater();
  IgzipInflater(const IgzipInflater&) = delete;
  IgzipInflater& operator=(const IgzipInflater&) = delete;

  // Starts a new stream.
  void Reset();
  // Input for the next steps; the bytes must stay until Step asks for more.
  void Feed(const uint8_t* data, size_t size);

  enum class Result {
    NeedsInput,  // took all it was fed
    OutputFull,  // `room` is full
    Ended,       // the stream ended and its check value is right
    Failed,      // invalid data or a wrong check value
  };
  // Inflates into out[0 .. room); `produced` says how many bytes came.
  Result Step(uint8_t* out, size_t room, size_t& produced);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dad
