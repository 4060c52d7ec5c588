#include "archive/Trailer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "archive/Paths.h"
#include "platform/ByteOrder.h"
#include "base/DecompressionStream.h"
#include "platform/Files.h"

namespace {

// Tail distances are 32-bit sums of stored words; a damaged word may carry
// them round, which decides nothing: every item is tested against the file.
int32_t TailDistance(int64_t sum) { return static_cast<int32_t>(static_cast<uint32_t>(sum)); }

int64_t ArchiveSize(TMainForm& form) { return form.ArchiveStream ? form.ArchiveEnd.End : 0; }

// A word that does not lie inside the file reads as 0.
int32_t ReadWordAt(TMainForm& form, int64_t tail) {
  std::optional<std::string> bytes = ReadTailBytes(form, tail, kWordSize);
  return bytes ? LoadLeInt32(reinterpret_cast<const uint8_t*>(bytes->data())) : 0;
}

// Exactly `plainSize` inflated bytes, or false. Grows with what actually
// inflates, never with the stored size.
bool Inflate(TMemoryStream& packed, int32_t plainSize, TMemoryStream& plain) {
  try {
    TDecompressionStream inflater(packed);
    std::vector<uint8_t> piece(static_cast<size_t>(std::min(plainSize, TStream::kCopyPieceSize)));
    for (int32_t left = plainSize; left > 0;) {
      int32_t wanted = std::min(left, TStream::kCopyPieceSize);
      int32_t got = inflater.Read(piece.data(), wanted);
      plain.Write(piece.data(), got);
      if (got < wanted) return false;
      left -= got;
    }
    return true;
  } catch (const EDecompressionError&) {
    return false;
  }
}

// The block header whose first byte lies at tail distance `headerTail`; a word
// that does not lie inside the file reads as 0.
TBlockHeader ReadBlockHeader(TMainForm& form, int64_t headerTail) {
  std::array<uint8_t, kBlockHeaderSize> bytes{};
  // Word by word: a header cut by the start of the file keeps the words inside it.
  for (int32_t offset = 0; offset < kBlockHeaderSize; offset += kWordSize) {
    StoreLe32(&bytes[offset], static_cast<uint32_t>(ReadWordAt(form, headerTail - offset)));
  }
  return DecodeBlockHeader(bytes);
}

// A block: zlib data in front of its 16-byte header, whose first byte lies at
// `headerTail`. Sets `header` as stored and `blockEnd` from its CompressedSize,
// whatever it is. Empty when a size is not positive, the data is not inside
// the file, or it does not inflate to PlainSize bytes.
std::vector<uint8_t> ReadBlock(TMainForm& form, int64_t headerTail, TBlockHeader& header, int32_t& blockEnd) {
  header = ReadBlockHeader(form, headerTail);
  const int32_t plainSize = header.PlainSize, compressedSize = header.CompressedSize;
  int64_t dataTail = headerTail + compressedSize;
  blockEnd = TailDistance(dataTail);

  if (plainSize <= 0 || compressedSize <= 0) return {};
  std::optional<std::string> data = ReadTailBytes(form, dataTail, compressedSize);
  if (!data) return {};
  TMemoryStream packed;
  packed.Write(data->data(), compressedSize);
  data.reset();
  packed.SetPosition(0);
  TMemoryStream plain;
  if (!Inflate(packed, plainSize, plain)) return {};
  return plain.Bytes();
}

// Reads the 100 bytes over `record`, which stays as it is when the file is too
// short to hold them.
void ReadAppearanceRecord(TMainForm& form, TAppearanceBytes& record) {
  if (std::optional<std::string> bytes = ReadTailBytes(form, kAppearanceTail, kAppearanceSize)) {
    std::copy(bytes->begin(), bytes->end(), record.begin());
  }
}

// A text whose length word lies in front of `previousEnd`. Sets `textEnd` from
// the stored length, whatever it is; nothing when the length is not positive
// or the text is not inside the file. A zero byte ends the text.
std::optional<std::string> ReadText(TMainForm& form, int32_t previousEnd, int32_t& textEnd) {
  int64_t lengthTail = LengthWordTail(previousEnd);
  int32_t length = ReadWordAt(form, lengthTail);
  textEnd = TailDistance(lengthTail + length);
  if (length <= 0) return std::nullopt;
  std::optional<std::string> text = ReadTailBytes(form, lengthTail + length, length);
  if (text) text->resize(std::find(text->begin(), text->end(), '\0') - text->begin());
  return text;
}

}  // namespace

std::optional<std::string> ReadTailBytes(TMainForm& form, int64_t tail, int32_t length) {
  int64_t size = ArchiveSize(form);
  int64_t start = size - tail;
  if (length < 0 || start < 0 || start + length > size) return std::nullopt;
  std::string bytes(static_cast<size_t>(length), '\0');
  if (form.ArchiveStream->Seek(start, SeekOrigin::Begin) != start ||
      form.ArchiveStream->Read(bytes.data(), length) != length) {
    return std::nullopt;
  }
  return bytes;
}

void OpenArchive(TMainForm& form) { OpenArchiveAt(form, platform::ProgramFilePath()); }

bool OpenArchiveAt(TMainForm& form, const std::string& path) {
  form.ArchivePath = path;
  form.ExeFolder = FolderPart(path);
  auto file = std::make_unique<TFileStream>(path, TFileStream::Mode::OpenRead);
  const bool opened = file->IsOpen();
  OpenArchiveStream(form, std::move(file));
  return opened;
}

void OpenArchiveStream(TMainForm& form, std::unique_ptr<TStream> stream) {
  form.ArchiveStream = std::move(stream);
  form.ArchiveEnd = FindArchiveEnd(*form.ArchiveStream);
}

bool CheckTrailerMagic(TMainForm& form) {
  int32_t magic = ReadWordAt(form, kMagicTail);
  form.Trailer.SetupMode = magic == DAD_MAGIC_SETUP || magic == DAD_MAGIC_HARDENED_SETUP;
  form.Trailer.Hardened = magic == DAD_MAGIC_HARDENED_PLAIN || magic == DAD_MAGIC_HARDENED_SETUP;
  return IsArchiveMagic(magic);
}

TTrailerFault ReadTrailer(TMainForm& form) {
  TTrailer& trailer = form.Trailer;
  const bool magic = CheckTrailerMagic(form);
  ReadAppearanceRecord(form, trailer.Appearance);
  trailer.Logo = ReadBlock(form, kLogoHeaderTail, trailer.LogoHeader, trailer.LogoEnd);
  trailer.Info = ReadBlock(form, BlockHeaderTail(trailer.LogoEnd), trailer.InfoHeader, trailer.InfoEnd);
  trailer.LinkUrl = ReadText(form, trailer.InfoEnd, trailer.UrlEnd);
  trailer.LinkCaption = ReadText(form, trailer.UrlEnd, trailer.CaptionEnd);
  trailer.Notice = ReadText(form, trailer.CaptionEnd, trailer.NoticeEnd);
  if (form.ArchiveEnd.Fault != TArchiveEndFault::None) return TTrailerFault::CertificateTable;
  return magic ? TTrailerFault::None : TTrailerFault::NoMagic;
}
