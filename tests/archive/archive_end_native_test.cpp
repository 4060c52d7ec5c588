// Where the archive ends: unsigned files end with their magic (or a signer's
// zero padding after it), signed ones in front of a well-formed certificate
// table, and a table that is not well formed makes the file no package. A
// small PE image stands in for the stub; the table is built the way signers
// build it.
#include <gtest/gtest.h>

#include "archive/ArchiveEnd.h"
#include "support/Signing_native.h"

namespace {

using dad::Bytes;

// Both forms' magics, as the writer knows them.
const int32_t kMagics[] = {dad::kMagicPlain, dad::kMagicSetup, dad::kMagicHardenedPlain, dad::kMagicHardenedSetup};

void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutLe16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The stub, `archiveSize` bytes of archive ending in `magic`.
Bytes Package(size_t archiveSize, int32_t magic = dad::kMagicPlain) {
  Bytes file = signing::TinyProgram();
  file.insert(file.end(), archiveSize, 0xAB);
  PutLe32(file, file.size() - 4, static_cast<uint32_t>(magic));
  return file;
}

// Signs the file the way a signer lays it out: zero bytes to a multiple of 8,
// one WIN_CERTIFICATE record (revision 2, PKCS#7) of `content` bytes.
Bytes Signed(Bytes file, size_t content = 1500) {
  file.resize((file.size() + 7) / 8 * 8, 0);
  const size_t offset = file.size();
  const uint32_t length = static_cast<uint32_t>(8 + content);
  file.resize(offset + (length + 7) / 8 * 8, 0x30);
  PutLe32(file, offset, length);
  PutLe16(file, offset + 4, 0x0200);
  PutLe16(file, offset + 6, 2);
  signing::SetSecurityDirectory(file, static_cast<uint32_t>(offset), static_cast<uint32_t>(file.size() - offset));
  return file;
}

// Fails the test for any read that reaches outside the file.
class WatchedStream : public TMemoryStream {
 public:
  explicit WatchedStream(const dad::Bytes& bytes) {
    Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    SetPosition(0);
  }
  int32_t Read(void* buffer, int32_t count) override {
    EXPECT_LE(Position() + count, Size()) << "read past the end at " << Position();
    return TMemoryStream::Read(buffer, count);
  }
};

TArchiveEnd EndOf(const Bytes& file) {
  WatchedStream stream(file);
  return FindArchiveEnd(stream);
}

TEST(ArchiveEnd, AnUnsignedFileEndsWithItsMagicOrTheZerosASignerLeft) {
  const Bytes package = Package(300);
  const size_t size = package.size();
  struct Case {
    const char* name;
    Bytes file;
    int64_t end;
  } cases[] = {
      {"pe", package, static_cast<int64_t>(size)},
      {"not a program", Bytes(package.begin() + 2, package.end()), static_cast<int64_t>(size - 2)},
      {"no magic", Bytes(package.begin(), package.end() - 1), static_cast<int64_t>(size - 1)},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    const TArchiveEnd end = EndOf(c.file);
    EXPECT_EQ(end.End, c.end) << c.name;
    EXPECT_EQ(end.Fault, TArchiveEndFault::None) << c.name;
    EXPECT_EQ(end.CertificateTableSize, 0) << c.name;
  }
  for (int32_t magic : kMagics) {
    for (size_t zeros = 1; zeros <= 8; ++zeros) {
      Bytes padded = Package(300, magic);
      padded.insert(padded.end(), zeros, 0);
      // Eight zeros are more than a signer adds: the magic is not found, and the
      // readers see none.
      EXPECT_EQ(EndOf(padded).End, static_cast<int64_t>(zeros < 8 ? size : padded.size())) << magic << ", " << zeros;
    }
  }
  Bytes notZero = package;
  notZero.insert(notZero.end(), {0, 1, 0});
  EXPECT_EQ(EndOf(notZero).End, static_cast<int64_t>(notZero.size()));
}

TEST(ArchiveEnd, ASignedFileEndsInFrontOfTheSignersPadding) {
  for (int32_t magic : kMagics) {
    for (size_t archiveSize = 200; archiveSize < 208; ++archiveSize) {
      SCOPED_TRACE("magic " + std::to_string(magic) + ", " + std::to_string(archiveSize) + " bytes");
      const Bytes package = Package(archiveSize, magic);
      const Bytes file = Signed(package);
      const TArchiveEnd end = EndOf(file);
      EXPECT_EQ(end.Fault, TArchiveEndFault::None);
      EXPECT_EQ(end.End, static_cast<int64_t>(package.size()));
      EXPECT_EQ(end.CertificateTableOffset, static_cast<int64_t>((package.size() + 7) / 8 * 8));
      EXPECT_EQ(end.CertificateTableSize, static_cast<int64_t>(file.size()) - end.CertificateTableOffset);
    }
  }
}

TEST(ArchiveEnd, TwoRecordsWalkTheTable) {
  Bytes file = Signed(Package(256), 13);  // 21 bytes, the next record at 24
  const signing::SecurityDirectory directory = signing::SecurityDirectoryOf(file);
  Bytes second(16, 0);
  PutLe32(second, 0, 16);
  PutLe16(second, 4, 0x0100);
  PutLe16(second, 6, 2);
  file.insert(file.end(), second.begin(), second.end());
  signing::SetSecurityDirectory(file, directory.offset, directory.size + 16);
  EXPECT_EQ(EndOf(file).Fault, TArchiveEndFault::None);
}

// The publisher's archive, not the one a hand put inside the record.
TEST(ArchiveEnd, AForeignArchiveInsideTheRecordIsNotTheArchive) {
  const Bytes package = Package(300);
  Bytes foreign(500, 0xCD);
  foreign.insert(foreign.end(), {0x8F, 0x0B, 0x0E, 0x00});  // the setup magic
  const Bytes file = signing::WithForeignArchive(Signed(package), foreign);
  EXPECT_EQ(EndOf(file).End, static_cast<int64_t>(package.size()));
}

TEST(ArchiveEnd, AMalformedTableMakesTheFileNoPackage) {
  const Bytes file = Signed(Package(300));
  struct Case {
    std::string name;
    Bytes file;
    TArchiveEndFault fault;
  };
  std::vector<Case> cases;
  const TArchiveEndFault expected[] = {
      TArchiveEndFault::TableNotAtEnd,    TArchiveEndFault::TableNotAtEnd, TArchiveEndFault::TableNotAtEnd,
      TArchiveEndFault::TableUnaligned,   TArchiveEndFault::RecordDamaged, TArchiveEndFault::RecordDamaged,
      TArchiveEndFault::TableInsideImage,
  };
  const std::vector<signing::Variant> variants = signing::HostileVariants(file);
  ASSERT_EQ(variants.size(), std::size(expected));
  for (size_t i = 0; i < variants.size(); ++i) cases.push_back({variants[i].name, variants[i].bytes, expected[i]});

  const signing::SecurityDirectory directory = signing::SecurityDirectoryOf(file);
  auto changed = [&](auto change) {
    Bytes bytes = file;
    change(bytes);
    return bytes;
  };
  cases.push_back({"size_below_one_record", changed([&](Bytes& b) {
                     b.resize(directory.offset + 4);
                     signing::SetSecurityDirectory(b, directory.offset, 4);
                   }),
                   TArchiveEndFault::TableTooSmall});
  cases.push_back({"revision_unknown", changed([&](Bytes& b) { PutLe16(b, directory.offset + 4, 0x0300); }),
                   TArchiveEndFault::RecordDamaged});
  cases.push_back({"type_not_pkcs7", changed([&](Bytes& b) { PutLe16(b, directory.offset + 6, 1); }),
                   TArchiveEndFault::RecordDamaged});
  cases.push_back({"offset_zero", changed([&](Bytes& b) { signing::SetSecurityDirectory(b, 0, directory.size); }),
                   TArchiveEndFault::TableNotAtEnd});
  cases.push_back({"size_only", changed([&](Bytes& b) { signing::SetSecurityDirectory(b, 0, 0x1000); }),
                   TArchiveEndFault::TableNotAtEnd});
  cases.push_back({"sections_past_end", changed([&](Bytes& b) { PutLe16(b, 0x46, 0xFFFF); }),
                   TArchiveEndFault::SectionsOutsideFile});
  cases.push_back({"no_magic_before_table", changed([&](Bytes& b) { b[directory.offset - 8] = 0x11; }),
                   TArchiveEndFault::NoArchiveBeforeTable});
  for (const Case& c : cases) {
    const TArchiveEnd end = EndOf(c.file);
    EXPECT_EQ(end.Fault, c.fault) << c.name;
    EXPECT_EQ(end.End, 0) << c.name;
  }
}

}  // namespace
