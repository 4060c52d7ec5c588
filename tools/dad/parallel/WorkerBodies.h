// How dad's workers move entry bodies (archive/WalkSeam.h, TBodyEngine): a
// compressed body inflates through the igzip inflater (dad/parallel/IgzipInflater.h) in
// chunks of kWorkerChunkSize; a large one is read and decrypted on a thread of
// its own and, for extract, written on another, each handing the next stage
// at most kHandOverDepth chunks, so that its memory stays a few MiB however
// large it is. Whatever fails on that way (invalid data, a wrong check value,
// data ending early, a file that takes no more) hands the body back to the
// extractor's own copy (TBodyAttempt), which takes it with zlib from its
// start: the bytes already written count as written, so the failure and its
// words are the body copy's own. The inflater alone takes a few block headers
// zlib refuses; DeflateCheck walks the blocks beside it (on the reader's
// thread for a large body) and hands those bodies back the same way. Stored
// bodies, and every body where no igzip inflater was built in, are handed back
// unread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/WalkSeam.h"
#include "dad/parallel/DeflateCheck.h"
#include "dad/parallel/IgzipInflater.h"

namespace dad {

constexpr int32_t kWorkerChunkSize = 8 * kBodyPieceSize;
constexpr size_t kHandOverDepth = 2;
// A body whose ciphertext or stated size reaches this gets its own reader and
// writer threads; a smaller one moves on its worker's thread alone.
constexpr int64_t kPipelineFrom = 2 * kWorkerChunkSize;

class PlainChunks;
struct ChunkSink;

class WorkerBodies : public TBodyEngine {
 public:
  // writeBehind: dest is a file, written on a thread of its own while a
  // large body inflates (extract); dad test keeps nothing and writes inline.
  explicit WorkerBodies(bool writeBehind) : writeBehind_(writeBehind) {}

  TBodyAttempt MoveBody(TMainForm& form, const TEntryHeader& header, const TKeyBlock& key, TStream& dest) override;

 private:
  // The body's chunks inflated on the worker's thread alone, or with a
  // reading and a writing stage beside it (src/archive/README.md); true when
  // the body was taken whole. `handed`: the plaintext bytes given to `sink`.
  bool MoveInline(TMainForm& form, int32_t plainSize, PlainChunks& plain, ChunkSink& sink, int64_t& handed);
  bool MovePipelined(TMainForm& form, int32_t plainSize, PlainChunks& plain, ChunkSink& sink, int64_t& handed);

  const bool writeBehind_;
  IgzipInflater inflater_;
  DeflateCheck check_;  // beside the inflater: it refuses what zlib refuses
  std::vector<uint8_t> inlineIn_, inlineOut_;
};

}  // namespace dad
