/*
 * Checks TDecompressionStream against zlib's own compress2 output held in TMemoryStream sources.
 * Fill writes each source and rewinds it, and ReadAll pulls output in fixed pieces until a short
 * read. The parameterized tests repeat whole and cut streams over read sizes on both sides of 16
 * and 65536. Further tests cover progress reports per input piece, restarting by a seek to 0, the
 * operations the stream refuses, damaged and short input, and bytes after the zlib data.
 */
#include "base/DecompressionStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "support/Noise.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Compress(const Bytes& plain) {
  // compressBound gives the worst-case size, so compress2 at level 9 has room, and the vector is
  // then cut to the size it reports back.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

void Fill(TMemoryStream& stream, const Bytes& bytes) {
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Rewinding matters because the decompression stream starts reading wherever the source stands
  // when the stream is created.
  stream.SetPosition(0);
}

// Reads until the stream delivers less than asked.
Bytes ReadAll(TDecompressionStream& stream, int32_t piece) {
  Bytes out;
  Bytes buffer(static_cast<size_t>(piece));
  for (;;) {
    int32_t n = stream.Read(buffer.data(), piece);
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    // A last piece exactly as large as the request needs one more call that returns 0. With 220000
    // bytes in pieces of 65536, three full reads are followed by one of 23392.
    if (n < piece) return out;
  }
}

// 150000 noisy bytes plus a compressible tail: three input pieces.
const Bytes& Plain() {
  // Built once and shared by every test: 150000 + 70000 gives 220000 bytes.
  static const Bytes plain = [] {
    Bytes b = NoiseVector(150000, 12345);
    b.insert(b.end(), 70000, 'x');
    return b;
  }();
  return plain;
}

class PieceSize : public testing::TestWithParam<int32_t> {};

TEST_P(PieceSize, EveryReadSizeGivesTheSameBytes) {
  TMemoryStream source;
  Fill(source, Compress(Plain()));
  TDecompressionStream stream(source);
  EXPECT_EQ(ReadAll(stream, GetParam()), Plain());
  EXPECT_TRUE(stream.Finished());
  // Position counts delivered output bytes, not source bytes.
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(Plain().size()));
}

// A stream cut short (found by fuzzing): zlib had taken all the input while
// small reads left output behind, and the end of the source cut it off.
TEST_P(PieceSize, ACutStreamGivesWhatOneReadGives) {
  const Bytes cut = {0x78, 0xDA, 0xAB, 0xA8, 0x18, 0x05, 0x18, 0xD4, 0x00, 0xAB, 0x2A};
  TMemoryStream whole, pieced;
  Fill(whole, cut);
  Fill(pieced, cut);
  TDecompressionStream oneRead(whole), reads(pieced);
  // A single read of 1 MiB is the reference for what the cut stream yields.
  const Bytes expected = ReadAll(oneRead, 1 << 20);
  EXPECT_EQ(expected.size(), 404u);
  EXPECT_EQ(ReadAll(reads, GetParam()), expected);
  // The cut data never reaches its end, so the stream does not count as finished even after
  // delivering all it can.
  EXPECT_FALSE(reads.Finished());
}

// The sizes straddle 16 and 65536, the input piece size the progress test counts by, and add one
// read larger than the whole output.
INSTANTIATE_TEST_SUITE_P(DecompressionStream, PieceSize, testing::Values(1, 15, 16, 17, 65535, 65536, 65537, 1 << 20));

TEST(DecompressionStream, ReportsEachInputPieceBeforeInflatingIt) {
  TMemoryStream source;
  Bytes packed = Compress(Plain());
  // More than two input pieces are needed so that the ordering check below compares at least three
  // reports.
  ASSERT_GT(packed.size(), 2u * 65536);
  Fill(source, packed);
  TDecompressionStream stream(source);
  std::vector<int64_t> positions;
  stream.OnProgress = [&](TDecompressionStream& s) { positions.push_back(s.Position()); };

  uint8_t byte;
  ASSERT_EQ(stream.Read(&byte, 1), 1);
  ASSERT_EQ(positions, std::vector<int64_t>{0});  // before anything was inflated
  ReadAll(stream, 4096);

  // This rounds up: a packed size of, say, 150000 gives (150000 + 65535) / 65536 = 3 reports.
  size_t pieces = (packed.size() + 65535) / 65536;
  ASSERT_EQ(positions.size(), pieces);
  for (size_t i = 1; i < pieces; ++i) EXPECT_GT(positions[i], positions[i - 1]);
  // The last report comes before the last piece was inflated.
  EXPECT_LT(positions.back(), static_cast<int64_t>(Plain().size()));
}

TEST(DecompressionStream, RestartBeginsAgainWhereTheSourceStoodAtCreation) {
  Bytes plain = NoiseVector(80000, 12345);
  TMemoryStream source;
  Bytes prefixed = {'j', 'u', 'n', 'k'};
  Bytes packed = Compress(plain);
  prefixed.insert(prefixed.end(), packed.begin(), packed.end());
  Fill(source, prefixed);
  // The compressed data starts after four bytes of junk, and the stream is created with the source
  // standing at that offset.
  source.SetPosition(4);

  TDecompressionStream stream(source);
  EXPECT_EQ(ReadAll(stream, 7000), plain);
  // A seek to 0 from the start is the one accepted seek. It returns the new position and clears
  // Finished.
  EXPECT_EQ(stream.Seek(0, SeekOrigin::Begin), 0);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_FALSE(stream.Finished());
  // A piece size different from the first pass shows that the restart does not depend on how the
  // first pass read.
  EXPECT_EQ(ReadAll(stream, 65536), plain);
  EXPECT_EQ(stream.Position(), 80000);
}

TEST(DecompressionStream, RefusesSizeWriteAndSeeksOtherThanRestart) {
  TMemoryStream source;
  Fill(source, Compress(NoiseVector(100, 12345)));
  TDecompressionStream stream(source);
  // Any other exception type escapes and fails the test, and a return without a throw is reported
  // as a failure.
  auto expectInvalid = [](auto&& operation) {
    try {
      operation();
      ADD_FAILURE() << "no exception";
    } catch (const EDecompressionError& e) {
      EXPECT_EQ(e.Message(), "Invalid stream operation");
    }
  };
  expectInvalid([&] { stream.Size(); });
  expectInvalid([&] { stream.Write("a", 1); });
  expectInvalid([&] { stream.Seek(10, SeekOrigin::Begin); });
  expectInvalid([&] { stream.Seek(0, SeekOrigin::End); });
}

TEST(DecompressionStream, DamagedDataRaisesError) {
  Bytes good = Compress(NoiseVector(5000, 12345));
  struct Damage {
    const char* what;
    size_t at;
  } cases[] = {
      {"method", 0},
      {"header check", 1},
      {"compressed data", good.size() / 2},
      {"check value", good.size() - 1},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    Bytes bad = good;
    // Every bit of one byte is inverted. The first two bytes are the zlib header, and the last
    // belongs to the trailing check value.
    bad[d.at] ^= 0xFF;
    TMemoryStream source;
    Fill(source, bad);
    TDecompressionStream stream(source);
    // A buffer larger than the 5000 plain bytes lets the read run to the end, where a bad check
    // value is found.
    Bytes out(6000);
    try {
      stream.Read(out.data(), 6000);
      ADD_FAILURE() << "no exception";
    } catch (const EDecompressionError& e) {
      EXPECT_EQ(e.Message(), "error");
    }
  }
}

TEST(DecompressionStream, ShortSourceDeliversFewerBytes) {
  Bytes plain = NoiseVector(100000, 12345);
  Bytes packed = Compress(plain);
  // With half the packed bytes the stream yields a correct prefix, not an error.
  packed.resize(packed.size() / 2);
  TMemoryStream source;
  Fill(source, packed);
  TDecompressionStream stream(source);
  Bytes out(plain.size());
  int32_t n = stream.Read(out.data(), static_cast<int32_t>(out.size()));
  EXPECT_GT(n, 0);
  EXPECT_LT(n, static_cast<int32_t>(plain.size()));
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, plain.begin()));
  EXPECT_FALSE(stream.Finished());
  // Once the source is used up, further reads return 0 rather than throwing.
  EXPECT_EQ(stream.Read(out.data(), 10), 0);
}

TEST(DecompressionStream, StopsAtTheEndOfTheZlibData) {
  Bytes plain = NoiseVector(300, 12345);
  Bytes packed = Compress(plain);
  packed.insert(packed.end(), 50, 0xAB);  // what follows is not read as data
  TMemoryStream source;
  Fill(source, packed);
  TDecompressionStream stream(source);
  Bytes out(1000);
  // Only the 300 plain bytes come out, although 1000 were asked for.
  ASSERT_EQ(stream.Read(out.data(), 1000), 300);
  EXPECT_TRUE(stream.Finished());
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 300), plain);
  EXPECT_EQ(stream.Read(out.data(), 1000), 0);
}

}  // namespace
