// How DecryptStream walks its streams: sizes, progress, failures. Correct
// plaintext itself is shown by the known answers and the OpenSSL comparison.
#include <gtest/gtest.h>

#include "AesPathTest.h"
#include "crypto/DecryptStream.h"
#include "support/Noise.h"

namespace {

std::vector<int32_t> gProgress;
void RecordProgress(int32_t done) { gProgress.push_back(done); }

// A memory stream that can misbehave the way files and callers might.
class TTestStream : public TMemoryStream {
 public:
  int64_t sizeOverstatement = 0;  // Size() claims this many bytes more than it holds
  int64_t writeLimit = -1;        // total bytes accepted; -1: no limit
  int32_t piece = 0;              // most bytes one Read or Write moves; 0: no limit

  explicit TTestStream(const std::vector<uint8_t>& bytes = {}) {
    TMemoryStream::Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    SetPosition(0);
  }
  int32_t Read(void* buffer, int32_t count) override {
    // The base class trusts Size(); keep it to the bytes really held.
    const int64_t held = std::max<int64_t>(static_cast<int64_t>(Bytes().size()) - Position(), 0);
    return TMemoryStream::Read(buffer, static_cast<int32_t>(std::min<int64_t>(Cap(count), held)));
  }
  int32_t Write(const void* buffer, int32_t count) override {
    count = Cap(count);
    if (writeLimit >= 0) {
      count = static_cast<int32_t>(std::min<int64_t>(count, writeLimit - accepted_));
    }
    const int32_t written = TMemoryStream::Write(buffer, count);
    accepted_ += written;
    return written;
  }
  int64_t Size() override { return TMemoryStream::Size() + sizeOverstatement; }

 private:
  int32_t Cap(int32_t count) const { return piece > 0 ? std::min(count, piece) : count; }
  int64_t accepted_ = 0;
};

const TAesKey kKey = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                      17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// The plaintext of `ciphertext` decrypted in one call with a zero IV.
std::vector<uint8_t> Decrypted(const std::vector<uint8_t>& ciphertext) {
  TTestStream source(ciphertext), dest;
  DecryptStream(source, 0, kKey, TAesBlock{}, dest, nullptr);
  return dest.Bytes();
}

// Runs DecryptStream with progress recording; returns the error text or "".
std::string RunRecorded(TStream& source, int64_t count, TStream& dest) {
  gProgress.clear();
  try {
    DecryptStream(source, count, kKey, TAesBlock{}, dest, RecordProgress);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

// The stream contract holds on either path.
class DecryptStreamContract : public AesPathTest {};
INSTANTIATE_TEST_SUITE_P(Path, DecryptStreamContract, ::testing::Values(AesPath::Table, AesPath::Hardware),
                         AesPathName);

// 0, then every `step` bytes, then the full size again. Sizes past 65536 span
// several internal batches, whose reports must come out as if block by block.
TEST_P(DecryptStreamContract, ReportsProgressAfterEveryTwentiethAndAtTheEnd) {
  struct Case {
    int32_t size;
    int32_t step;  // smallest whole number of blocks reaching size / 20
  };
  const Case cases[] = {{16, 16}, {32, 16}, {336, 16}, {352, 32}, {1600, 80}, {200000, 10000}, {1000016, 50000}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> ciphertext = NoiseVector(c.size, c.size);
    std::vector<int32_t> expected = {0};
    for (int32_t done = c.step; done <= c.size; done += c.step) expected.push_back(done);
    expected.push_back(c.size);

    TTestStream source(ciphertext), dest;
    EXPECT_EQ(RunRecorded(source, 0, dest), "");
    EXPECT_EQ(gProgress, expected) << "size " << c.size;
    EXPECT_EQ(dest.Bytes(), Decrypted(ciphertext)) << "size " << c.size;
    EXPECT_EQ(source.Position(), c.size);
  }
}

// 128 bytes of source. Without a Count the whole source counts from byte 0;
// with one, what is left of it behind the position.
TEST_P(DecryptStreamContract, CountSelectsTheBytesToDecrypt) {
  struct Case {
    int64_t position, count;
    int64_t from, length;
  };
  const Case cases[] = {
      {64, 0, 0, 128},     // Count 0 rewinds
      {16, 48, 16, 48},    // bytes 16..63 only
      {96, 1000, 96, 32},  // cut down to what remains
      {128, 16, 128, 0},   // nothing left
      {200, 16, 200, 0},   // position past the end
      {0, -16, 0, 0},      // a negative Count decrypts nothing
  };
  const std::vector<uint8_t> ciphertext = NoiseVector(128, 7);
  for (const Case& c : cases) {
    TTestStream source(ciphertext), dest;
    source.SetPosition(c.position);
    EXPECT_EQ(RunRecorded(source, c.count, dest), "");

    std::vector<uint8_t> expected;
    if (c.length > 0) {
      expected = Decrypted(std::vector<uint8_t>(ciphertext.begin() + c.from, ciphertext.begin() + c.from + c.length));
    }
    EXPECT_EQ(dest.Bytes(), expected) << "position " << c.position << " count " << c.count;
    EXPECT_EQ(source.Position(), c.from + c.length);
    if (c.length == 0) {
      EXPECT_EQ(gProgress, std::vector<int32_t>{0});
    }
  }
}

TEST_P(DecryptStreamContract, SizeNotAMultipleOf16FailsBeforeReading) {
  TTestStream source(NoiseVector(48, 1)), dest;
  source.SetPosition(8);
  gProgress.clear();
  EXPECT_THROW(DecryptStream(source, 40, kKey, TAesBlock{}, dest, RecordProgress), EAESError);
  EXPECT_EQ(RunRecorded(source, 40, dest), "Invalid buffer size for decryption");
  EXPECT_EQ(gProgress, std::vector<int32_t>{0});
  EXPECT_EQ(source.Position(), 8);
  EXPECT_EQ(dest.Size(), 0);
}

// A source that holds 8 bytes less than its size claims (a file cut short):
// the whole blocks before the gap arrive, then the read error, with no final
// progress call.
TEST_P(DecryptStreamContract, SourceEndingInsideABlockFailsAfterTheWholeBlocks) {
  struct Case {
    int32_t held;
    int32_t lastProgress;
  };
  const Case cases[] = {
      {40, 32},  // size 48: every block reported
      // Size 65584: reports every 205 blocks (3280 bytes); 65568 bytes arrive
      // whole, the last report is 19 * 3280.
      {65576, 62320},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> ciphertext = NoiseVector(c.held, c.held);
    TTestStream source(ciphertext), dest;
    source.sizeOverstatement = 8;
    EXPECT_EQ(RunRecorded(source, 0, dest), "Stream read error") << c.held;
    const int32_t whole = c.held - c.held % 16;
    EXPECT_EQ(dest.Bytes(), Decrypted({ciphertext.begin(), ciphertext.begin() + whole}));
    EXPECT_EQ(gProgress.back(), c.lastProgress);
  }
}

// A destination that takes 40 bytes and no more: two blocks, half of the
// third, the write error, and progress only for the blocks written whole.
TEST_P(DecryptStreamContract, DestinationRefusingWritesFailsWithTheAcceptedBytesInPlace) {
  const std::vector<uint8_t> ciphertext = NoiseVector(64, 3);
  TTestStream source(ciphertext), dest;
  dest.writeLimit = 40;
  EXPECT_EQ(RunRecorded(source, 0, dest), "Stream write error");
  const std::vector<uint8_t> plaintext = Decrypted(ciphertext);
  EXPECT_EQ(dest.Bytes(), std::vector<uint8_t>(plaintext.begin(), plaintext.begin() + 40));
  EXPECT_EQ(gProgress, (std::vector<int32_t>{0, 16, 32}));
}

// Streams that move fewer bytes per call than asked, while data remains, are
// served until they deliver nothing: the plaintext does not depend on them.
TEST_P(DecryptStreamContract, StreamsMovingSmallPiecesGiveTheSameBytes) {
  const std::vector<uint8_t> ciphertext = NoiseVector(3 * 65536 + 48, 11);
  const std::vector<uint8_t> expected = Decrypted(ciphertext);
  for (int32_t piece : {1, 15, 16, 17, 65535, 65536, 65537}) {
    TTestStream source(ciphertext), dest;
    source.piece = piece;
    dest.piece = piece;
    EXPECT_EQ(RunRecorded(source, 0, dest), "") << piece;
    EXPECT_TRUE(dest.Bytes() == expected) << piece;
    EXPECT_EQ(gProgress.back(), static_cast<int32_t>(ciphertext.size()));
  }
}

// Decrypting in consecutive Counts, each starting from the last ciphertext
// block as IV, gives what one call gives: batches chain like single blocks.
TEST_P(DecryptStreamContract, PiecesChainedThroughTheIvGiveTheSameBytes) {
  const std::vector<uint8_t> ciphertext = NoiseVector(4 * 65536 + 32, 5);
  const std::vector<uint8_t> expected = Decrypted(ciphertext);
  for (int32_t piece : {16, 65520, 65536, 65552, 131072}) {
    TTestStream source(ciphertext), dest;
    TAesBlock iv{};
    for (size_t at = 0; at < ciphertext.size(); at += piece) {
      DecryptStream(source, piece, kKey, iv, dest, nullptr);
      std::copy_n(&ciphertext[source.Position() - 16], 16, iv.begin());
    }
    EXPECT_TRUE(dest.Bytes() == expected) << piece;
  }
}

}  // namespace
