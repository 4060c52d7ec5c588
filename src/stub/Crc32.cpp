// zlib's CRC-32, computed bit by bit. The inflater needs it only for gzip
// streams, which the stub never reads (its streams carry an Adler-32), yet it
// is the one symbol that brings zlib's 8 KB of CRC tables and their
// word-at-a-time code. Defining it here keeps those out; the result is the
// same, only slower.
#include <zlib.h>

extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == Z_NULL) return 0;
  crc = ~crc & 0xFFFFFFFFul;
  while (len-- > 0) {
    crc ^= *buf++;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
  }
  return ~crc & 0xFFFFFFFFul;
}
