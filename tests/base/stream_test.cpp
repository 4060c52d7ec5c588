/*
 * Tests shared stream behaviour on TMemoryStream and TFileStream: CopyFrom with a count of 0
 * versus a positive count, reads that stop at the end, writes that grow the buffer, and saving and
 * loading files. WriteLog records each write size so that the copy's piece size can be checked.
 * The TempFile fixture gives each test its own file name and deletes that file afterwards.
 */
#include "base/Stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Counting(size_t size) {
  Bytes out(size);
  // The i / 251 term keeps the pattern from repeating every 256 bytes. Byte 0 is 0, but byte 256
  // is 1792 + 1 = 1793, stored as 1, so a copy shifted by 256 is caught.
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return out;
}

void Fill(TMemoryStream& stream, const Bytes& bytes) { stream.Write(bytes.data(), static_cast<int32_t>(bytes.size())); }

// Keeps the size of every write it receives.
class WriteLog : public TMemoryStream {
 public:
  int32_t Write(const void* buffer, int32_t count) override {
    writes.push_back(count);
    return TMemoryStream::Write(buffer, count);
  }
  std::vector<int32_t> writes;
};

// A file name of its own in the temporary folder, removed afterwards.
class TempFile : public testing::Test {
 protected:
  void TearDown() override { platform::DeleteFile(path_); }
  // A random number in the name makes a clash between runs unlikely. The file itself is not
  // created here.
  std::string path_ = platform::TempFolder() + "ombrix_stream_" + std::to_string(std::random_device{}()) + ".bin";
};

TEST(Stream, CopyOfZeroTakesTheWholeSourceFromItsStart) {
  TMemoryStream source;
  Fill(source, Counting(100000));
  source.SetPosition(500);  // ignored by a copy of 0
  TMemoryStream copy;
  EXPECT_EQ(copy.CopyFrom(source, 0), 100000);
  EXPECT_EQ(copy.Bytes(), source.Bytes());
}

TEST(Stream, CopyStartsAtTheSourcePositionAndMovesAtMostOnePieceAtATime) {
  Bytes bytes = Counting(200000);
  TMemoryStream source;
  Fill(source, bytes);
  source.SetPosition(10);
  WriteLog copy;
  EXPECT_EQ(copy.CopyFrom(source, 150000), 150000);
  // 150000 bytes in pieces of at most 61440 give two full pieces and 150000 - 122880 = 27120 left
  // over.
  EXPECT_EQ(copy.writes, (std::vector<int32_t>{61440, 61440, 27120}));
  EXPECT_EQ(copy.Bytes(), Bytes(bytes.begin() + 10, bytes.begin() + 150010));
  EXPECT_EQ(source.Position(), 150010);
}

TEST(Stream, MemoryReadStopsAtTheEndAndWritesGrowIt) {
  TMemoryStream stream;
  Fill(stream, {1, 2, 3});
  stream.SetPosition(1);
  uint8_t out[8] = {};
  EXPECT_EQ(stream.Read(out, 8), 2);
  EXPECT_EQ(stream.Read(out, 8), 0);
  stream.SetPosition(5);
  uint8_t nine = 9;
  stream.Write(&nine, 1);
  // Writing at position 5, past the three-byte end, fills the gap with zeros.
  EXPECT_EQ(stream.Bytes(), (Bytes{1, 2, 3, 0, 0, 9}));
}

TEST_F(TempFile, SaveCreatesAndReplacesTheFile) {
  TMemoryStream first, second, loaded;
  Fill(first, Counting(70000));
  Fill(second, {4, 5, 6});
  ASSERT_TRUE(first.SaveToFile(path_));
  ASSERT_TRUE(loaded.LoadFromFile(path_));
  EXPECT_EQ(loaded.Bytes(), first.Bytes());
  ASSERT_TRUE(second.SaveToFile(path_));  // a shorter content leaves nothing behind
  ASSERT_TRUE(loaded.LoadFromFile(path_));
  EXPECT_EQ(loaded.Bytes(), (Bytes{4, 5, 6}));
}

TEST_F(TempFile, SaveIntoAMissingFolderFails) {
  TMemoryStream stream;
  Fill(stream, {1});
  EXPECT_FALSE(stream.SaveToFile(path_ + "\\no\\such.bin"));
}

TEST_F(TempFile, AFileThatCannotBeOpenedReadsAsEmpty) {
  TFileStream file(path_, TFileStream::Mode::OpenRead);
  EXPECT_FALSE(file.IsOpen());
  uint8_t out[4];
  EXPECT_EQ(file.Read(out, 4), 0);
  EXPECT_EQ(file.Size(), 0);
  TMemoryStream copy;
  EXPECT_EQ(copy.CopyFrom(file, 0), 0);
  // A failed open also makes LoadFromFile return false.
  EXPECT_FALSE(TMemoryStream().LoadFromFile(path_));
}

}  // namespace
