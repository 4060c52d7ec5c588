/*
 * Builds a compressed entry of many MiB of zeros by deflating only two MiB and repeating the
 * second block, then appending an empty final block and the Adler-32.
 */
#include "support/ZeroRun_native.h"

#include <zlib.h>

#include <iterator>
#include <vector>

dad::WriterEntry ZeroRun(const std::string& name, int inflatedMiB, int plainMiB) {
  constexpr uInt kMiB = 1u << 20;
  std::vector<uint8_t> zeros(kMiB), out(kMiB);
  z_stream z{};
  deflateInit(&z, 9);
  auto deflateMiB = [&] {
    z.next_in = zeros.data();
    z.avail_in = kMiB;
    z.next_out = out.data();
    z.avail_out = kMiB;
    // Z_SYNC_FLUSH ends each piece on a byte boundary, so the second piece can be repeated byte
    // for byte.
    deflate(&z, Z_SYNC_FLUSH);  // whole blocks, ending on a byte
    return dad::Bytes(out.data(), z.next_out);
  };
  dad::Bytes stream = deflateMiB();  // with the zlib header
  // The second MiB is coded as matches within zeros, the same wherever it stands.
  const dad::Bytes followingMiB = deflateMiB();
  deflateEnd(&z);
  for (int i = 1; i < inflatedMiB; ++i) stream.insert(stream.end(), followingMiB.begin(), followingMiB.end());
  const uint64_t inflated = uint64_t{static_cast<uint32_t>(inflatedMiB)} << 20;
  // For 1 MiB: 1048576 mod 65521 is 240, giving 0x00F00001; the low half stays 1 because zeros add
  // nothing to it.
  const uint32_t adler = static_cast<uint32_t>(inflated % 65521) << 16 | 1;
  const uint8_t tail[] = {0x03, 0x00, uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
  stream.insert(stream.end(), std::begin(tail), std::end(tail));
  dad::WriterEntry entry;
  entry.name = name;
  entry.content = std::move(stream);
  // PlainSize is set apart from the data, so the program writes `plainMiB` MiB while the stream
  // inflates to `inflatedMiB`.
  entry.overrides.plainSize = plainMiB << 20;
  return entry;
}
