#include "dad/parallel/IgzipInflater.h"

#ifdef OMBRIX_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace dad {

// The three tests are zlib's header rules: method 8 with a 32 KiB window, the preset-dictionary
// flag clear, and the 16-bit header a multiple of 31; 0x78 0x9C gives 0x789C = 30876 = 31 × 996,
// so it is taken.
bool IgzipInflater::TakesHeader(uint8_t cmf, uint8_t flg) {
  const bool deflateWith32KiB = cmf == 0x78;
  const bool presetDictionary = (flg & 0x20) != 0;
  return deflateWith32KiB && !presetDictionary && ((cmf << 8) | flg) % 31 == 0;
}

#ifdef OMBRIX_HAVE_ISAL

// The state is large (about 85 KiB): one per worker, reset per body.
struct IgzipInflater::State {
  inflate_state isal;
};

bool IgzipInflater::Available() { return true; }

IgzipInflater::IgzipInflater() : state_(std::make_unique<State>()) { Reset(); }

void IgzipInflater::Reset() {
  isal_inflate_init(&state_->isal);
  // Set after init, which clears it: ISAL_ZLIB makes the library read the two-byte header and
  // check the Adler-32 trailer, so Ended means the check value matched.
  state_->isal.crc_flag = ISAL_ZLIB;
}

void IgzipInflater::Feed(const uint8_t* data, size_t size) {
  state_->isal.next_in = const_cast<uint8_t*>(data);
  state_->isal.avail_in = static_cast<uint32_t>(size);
}

IgzipInflater::Result IgzipInflater::Step(uint8_t* out, size_t room, size_t& produced) {
  inflate_state& s = state_->isal;
  s.next_out = out;
  s.avail_out = static_cast<uint32_t>(room);
  for (;;) {
    const uint32_t inBefore = s.avail_in, outBefore = s.avail_out;
    const int result = isal_inflate(&s);
    // Counted against the whole `room`, because next_out moves on across the rounds of one call.
    // Ended is tested before OutputFull, so a stream that ends exactly filling `room` reports
    // Ended.
    produced = room - s.avail_out;
    if (result != ISAL_DECOMP_OK) return Result::Failed;
    if (s.block_state == ISAL_BLOCK_FINISH) return Result::Ended;
    if (s.avail_out == 0) return Result::OutputFull;
    if (s.avail_in == 0) return Result::NeedsInput;
    // Room and input both left: go on while it moves, else take it as stuck.
    if (s.avail_in == inBefore && s.avail_out == outBefore) return Result::Failed;
  }
}

#else

struct IgzipInflater::State {};

bool IgzipInflater::Available() { return false; }
IgzipInflater::IgzipInflater() = default;
void IgzipInflater::Reset() {}
void IgzipInflater::Feed(const uint8_t*, size_t) {}
IgzipInflater::Result IgzipInflater::Step(uint8_t*, size_t, size_t& produced) {
  produced = 0;
  return Result::Failed;
}

#endif

IgzipInflater::~IgzipInflater() = default;

}  // namespace dad
