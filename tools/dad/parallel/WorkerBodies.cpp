#include "dad/parallel/WorkerBodies.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "crypto/CbcDecryptor.h"
#include "dad/parallel/Workers.h"

namespace dad {

using Chunk = std::vector<uint8_t>;

// The plaintext of a body as the body copy reads it: pieces of kBodyPieceSize
// decrypted in turn, until the body ends or a piece does not arrive whole
// (what arrived of it is dropped, as the body copy drops it).
class PlainChunks {
 public:
  // Bodies are encrypted from the zero IV.
  PlainChunks(TStream& archive, int32_t size, const TKeyBlock& key)
      : archive_(archive), left_(size), decryptor_(key, TAesBlock{}) {}

  // Up to kWorkerChunkSize bytes of whole pieces; false at the end.
  bool Next(Chunk& chunk) {
    if (ended_ || left_ == 0) return false;
    const int32_t wanted = std::min(left_, kWorkerChunkSize);
    chunk.resize(static_cast<size_t>(wanted));
    const int32_t got = archive_.ReadUpTo(chunk.data(), wanted);
    const int32_t whole = got == wanted ? got : got - got % kBodyPieceSize;
    decryptor_.Decrypt(chunk.data(), whole / kAesBlockSize);
    chunk.resize(static_cast<size_t>(whole));
    left_ -= wanted;
    ended_ = got != wanted;
    return whole > 0;
  }

 private:
  TStream& archive_;
  int32_t left_;
  bool ended_ = false;
  TCbcDecryptor decryptor_;
};

// Output chunks into dest as the body copy writes them: after the first
// write that dest does not take whole, nothing more.
struct ChunkSink {
  explicit ChunkSink(TStream& to) : dest(to) {}

  void Write(const Chunk& chunk) {
    if (faultAt >= 0) return;
    const int32_t size = static_cast<int32_t>(chunk.size());
    const int32_t put = dest.WriteUpTo(chunk.data(), size);
    if (put != size) {
      faultAt = written + put;
      failed = true;
    }
    written += put;
  }

  TStream& dest;
  int64_t written = 0;
  int64_t faultAt = -1;             // where dest first took no more
  std::atomic<bool> failed{false};  // the same, for the inflating thread to stop at
};

namespace {

void Report(TMainForm& form, int32_t done) {
  if (form.Hooks.DecryptProgress) form.Hooks.DecryptProgress(done);
}

// Inflates the chunks `next` gives (into `in`) and hands the first
// `plainSize` bytes of the output to `hand` in chunks of `out`, which hand
// leaves with a buffer to go on with, or false where nothing more is wanted
// (the file takes no more); inflates the rest to the end without keeping it.
// True when the stream ended, its check value right, after at least
// plainSize bytes. `handed` counts what was handed.
template <typename Next, typename Hand>
bool InflateChunks(TMainForm& form, IgzipInflater& inflater, int32_t plainSize, Chunk& in, Chunk& out, Next&& next,
                   Hand&& hand, int64_t& handed) {
  inflater.Reset();
  size_t fill = 0;
  int64_t consumed = 0;
  bool first = true;
  auto limit = [&] {
    return handed < plainSize ? static_cast<size_t>(std::min<int64_t>(kWorkerChunkSize, plainSize - handed))
                              : static_cast<size_t>(kWorkerChunkSize);
  };
  out.resize(limit());
  while (next(in)) {
    if (first && !IgzipInflater::TakesHeader(in[0], in[1])) return false;
    first = false;
    inflater.Feed(in.data(), in.size());
    for (;;) {
      size_t produced = 0;
      const IgzipInflater::Result result = inflater.Step(out.data() + fill, out.size() - fill, produced);
      fill += produced;
      if (fill == out.size() || result == IgzipInflater::Result::Ended) {
        if (handed < plainSize) {
          out.resize(fill);
          handed += static_cast<int64_t>(fill);
          if (!hand(out)) return false;
        }
        fill = 0;
        out.resize(limit());
      }
      if (result == IgzipInflater::Result::Ended) return handed >= plainSize;
      if (result == IgzipInflater::Result::Failed) return false;
      if (result == IgzipInflater::Result::NeedsInput) break;
    }
    consumed += static_cast<int64_t>(in.size());
    Report(form, static_cast<int32_t>(consumed));
    if (form.SessionEnding) return false;  // the body copy gives the entry up
  }
  return false;
}

}  // namespace

bool WorkerBodies::MoveInline(TMainForm& form, int32_t plainSize, PlainChunks& plain, ChunkSink& sink,
                              int64_t& handed) {
  // The worker's own two chunks, kept from one body to the next.
  return InflateChunks(
      form, inflater_, plainSize, inlineIn_, inlineOut_,
      [&](Chunk& in) { return plain.Next(in) && check_.Feed(in.data(), in.size()); },
      [&](Chunk& chunk) {
        sink.Write(chunk);
        return !sink.failed;
      },
      handed);
}

bool WorkerBodies::MovePipelined(TMainForm& form, int32_t plainSize, PlainChunks& plain, ChunkSink& sink,
                                 int64_t& handed) {
  // Spares go back to the stage that fills them, so that the chunks are
  // made once per body; a stage never holds more than the depth plus two.
  HandOverQueue<Chunk> read(kHandOverDepth), readSpares(kHandOverDepth + 2);
  HandOverQueue<Chunk> written(kHandOverDepth), writtenSpares(kHandOverDepth + 2);
  StageThread reader([&] {
    Chunk chunk;
    while (true) {
      readSpares.TryTake(chunk);
      if (!plain.Next(chunk) || !check_.Feed(chunk.data(), chunk.size()) || !read.Put(std::move(chunk))) break;
    }
    read.End();
  });
  std::unique_ptr<StageThread> writer;
  if (writeBehind_) {
    writer = std::make_unique<StageThread>([&] {
      Chunk chunk;
      while (written.Take(chunk)) {
        sink.Write(chunk);
        writtenSpares.Put(std::move(chunk));
      }
    });
  }
  // Whatever way this ends, the reader stops and the writer drains.
  struct Closing {
    HandOverQueue<Chunk>& read;
    HandOverQueue<Chunk>& written;
    ~Closing() {
      read.Stop();
      written.End();
    }
  } closing{read, written};
  Chunk in, out;
  const bool taken = InflateChunks(
      form, inflater_, plainSize, in, out,
      [&](Chunk& chunk) {
        if (!chunk.empty()) readSpares.Put(std::move(chunk));
        return read.Take(chunk);
      },
      [&](Chunk& chunk) {
        if (!writer) {
          sink.Write(chunk);
          return !sink.failed;
        }
        Chunk next;
        writtenSpares.TryTake(next);
        std::swap(chunk, next);
        written.Put(std::move(next));
        return !sink.failed;
      },
      handed);
  read.Stop();
  reader.Join();
  written.End();
  if (writer) writer->Join();
  return taken;
}

TBodyAttempt WorkerBodies::MoveBody(TMainForm& form, const TEntryHeader& header, const TKeyBlock& key, TStream& dest) {
  if (!IsCompressed(header) || !IgzipInflater::Available() || form.SessionEnding) return {};
  TStream& archive = *form.ArchiveStream;
  const int64_t start = archive.Position();
  form.ProgressTotal = header.EncryptedSize;
  Report(form, 0);
  PlainChunks plain(archive, header.EncryptedSize, key);
  check_.Reset();
  ChunkSink sink(dest);
  int64_t handed = 0;
  const bool pipelined =
      kWorkersHaveThreads && std::max<int64_t>(header.EncryptedSize, header.PlainSize) >= kPipelineFrom;
  bool taken = pipelined ? MovePipelined(form, header.PlainSize, plain, sink, handed)
                         : MoveInline(form, header.PlainSize, plain, sink, handed);
  // The reader is done: what the check walked is all it will walk.
  taken = taken && check_.Finish();
  if (taken && sink.faultAt < 0) {
    Report(form, header.EncryptedSize);
    return {true};
  }
  archive.SetPosition(start);
  return {false, handed, sink.faultAt};
}

}  // namespace dad
