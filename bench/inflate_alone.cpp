// bench_inflate_alone: the zlib stream of the one-file payload inflated from
// memory with zlib, the output thrown away: what one core does with zlib
// alone, the bound of any extractor that inflates with zlib on one thread.
// Reads the whole stream first; only the inflating is timed (by bench/run,
// which times the whole program: reading a file from the page cache takes a
// few ms of it). Exits 1 when the stream is not whole.
//
//   bench_inflate_alone ZLIB-STREAM
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_inflate_alone ZLIB-STREAM\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::vector<unsigned char> in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<unsigned char> out(1 << 20);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 1;
  z.next_in = in.data();
  z.avail_in = static_cast<uInt>(in.size());
  int result;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    result = inflate(&z, Z_NO_FLUSH);
  } while (result == Z_OK);
  inflateEnd(&z);
  return result == Z_STREAM_END ? 0 : 1;
}
