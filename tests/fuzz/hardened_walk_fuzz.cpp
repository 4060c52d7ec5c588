// The entry walk over a hardened table, its entries kept in memory, with the
// keys derived once per process (EntryWalkInput.h). Beside WalkAndCheck's
// promises (WalkInMemory.h):
// - the walk places entries where the format lays them out, read here apart
//   from the extractor's reader;
// - nothing is written whose tag, computed with OpenSSL, does not match, and
//   an entry not written is told "the authentication check fails" exactly
//   when its tag does not match.
//
// Input: one byte that says what the target does to the rest before the walk,
// then everything in front of the KDF record.
//   0  nothing: the table as given
//   1  each entry's tag made to match, so that changed entries reach the body
//      copy, where a forger with the tag key would bring them
//   2  names and bodies taken as plaintext and encrypted (OpenSSL, each from
//      its IV), then tagged: the walk decrypts and inflates any data, and a
//      stored body written must be that plaintext
#include <algorithm>

#include "archive/EntryBody.h"
#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"
#include "dad/writer/WriterKeys.h"
#include "fuzz/EntryWalkInput.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/WalkInMemory.h"
#include "platform/ByteOrder.h"

namespace {

enum class TPreparation : uint8_t { AsGiven, Tagged, Encrypted };

// An entry where the format puts it.
struct TLaidOut {
  size_t Header = 0, Name = 0, Body = 0, Tag = 0;
  int32_t NameLength = 0, EncryptedSize = 0;
};

struct TTableLayout {
  int32_t EntryCount = 0;
  std::vector<TLaidOut> Entries;  // as many as lie whole inside the table
};

// The table in front of the trailer: TableLength ends the input, EntryCount
// starts the table, the entries follow one another.
TTableLayout LayOut(const std::vector<uint8_t>& file) {
  TTableLayout table;
  if (file.size() < 4) return table;
  const size_t end = file.size() - 4;
  const uint32_t length = LoadLe32(&file[end]);
  if (length < 4 || length > end) return table;
  const size_t start = end - length;
  table.EntryCount = LoadLeInt32(&file[start]);
  size_t at = start + 4;
  for (int32_t i = 0; i < table.EntryCount && end - at >= 20; ++i) {
    TLaidOut entry;
    entry.Header = at;
    entry.EncryptedSize = LoadLeInt32(&file[at + 8]);
    entry.NameLength = LoadLeInt32(&file[at + 16]);
    if (entry.NameLength < 0 || entry.EncryptedSize < 0) break;
    entry.Name = at + 20;
    if (end - entry.Name < uint64_t{32} + static_cast<uint64_t>(entry.NameLength) + entry.EncryptedSize) break;
    entry.Body = entry.Name + static_cast<size_t>(entry.NameLength);
    entry.Tag = entry.Body + static_cast<size_t>(entry.EncryptedSize);
    table.Entries.push_back(entry);
    at = entry.Tag + 32;
  }
  return table;
}

dad::WriterKeys WriterKeysOf(const TEntryKeys& keys) {
  dad::WriterKeys writer;
  std::copy(keys.Cipher.begin(), keys.Cipher.end(), writer.cipher.begin());
  writer.hardened = true;
  writer.tag = keys.Tag;
  writer.iv = keys.Iv;
  writer.check = keys.Check;
  return writer;
}

// The tag of entry `index` as the format defines it, by OpenSSL.
dad::Sha256Digest TagOf(const std::vector<uint8_t>& file, size_t header, size_t tagAt, int32_t index, int32_t count) {
  const TEntryKeys& keys = fuzz::HardenedWalkKeys();
  dad::HmacSha256 tag(keys.Tag.data(), keys.Tag.size());
  uint8_t words[8];
  StoreLe32(words, static_cast<uint32_t>(index));
  StoreLe32(words + 4, static_cast<uint32_t>(count));
  tag.Update(words, sizeof words);
  tag.Update(&file[header], tagAt - header);
  return tag.Finish();
}

// The whole blocks of the `size` bytes at `at`, in place.
void Encrypt(std::vector<uint8_t>& file, size_t at, int32_t size, uint8_t kind, int32_t index) {
  const dad::WriterKeys keys = WriterKeysOf(fuzz::HardenedWalkKeys());
  dad::AesCbcChain chain(keys.cipher, dad::EntryIv(keys, kind, index));
  const size_t whole = static_cast<size_t>(size) / 16 * 16;
  if (whole > 0) chain.Encrypt(&file[at], &file[at], whole);
}

void Prepare(std::vector<uint8_t>& file, const TTableLayout& table, TPreparation preparation) {
  if (preparation == TPreparation::AsGiven) return;
  for (size_t i = 0; i < table.Entries.size(); ++i) {
    const TLaidOut& entry = table.Entries[i];
    const int32_t index = static_cast<int32_t>(i);
    if (preparation == TPreparation::Encrypted) {
      Encrypt(file, entry.Name, entry.NameLength, 0, index);
      Encrypt(file, entry.Body, entry.EncryptedSize, 1, index);
    }
    const dad::Sha256Digest tag = TagOf(file, entry.Header, entry.Tag, index, table.EntryCount);
    std::copy(tag.begin(), tag.end(), file.begin() + static_cast<std::ptrdiff_t>(entry.Tag));
  }
}

bool TagMatches(const std::vector<uint8_t>& file, const TLaidOut& entry, int32_t index, int32_t count) {
  const dad::Sha256Digest tag = TagOf(file, entry.Header, entry.Tag, index, count);
  return std::equal(tag.begin(), tag.end(), file.begin() + static_cast<std::ptrdiff_t>(entry.Tag));
}

void CheckOutcomes(const std::vector<fuzz::TEntryOutcome>& outcomes, const std::vector<uint8_t>& file,
                   const std::vector<uint8_t>& plaintext, const TTableLayout& table, TPreparation preparation) {
  fuzz::Require(outcomes.size() <= table.Entries.size(), "the walk reads no entry the layout lacks");
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const fuzz::TEntryOutcome& outcome = outcomes[i];
    const TLaidOut& entry = table.Entries[i];
    const TEntryHeader& header = outcome.Record.Header;
    fuzz::Require(
        outcome.Record.BodyOffset == static_cast<int64_t>(entry.Body) && header.EncryptedSize == entry.EncryptedSize,
        "the walk reads each entry where the format lays it out");
    const bool tagMatches = TagMatches(file, entry, static_cast<int32_t>(i), table.EntryCount);
    fuzz::Require(!outcome.Written || tagMatches, "nothing is written whose tag does not match");
    fuzz::Require(outcome.Written || (outcome.Reason == kAuthenticationFails) == !tagMatches,
                  "an entry not written fails its tag exactly when the tag does not match");
    if (preparation == TPreparation::Encrypted && outcome.Written && !IsCompressed(header)) {
      const size_t size = static_cast<size_t>(header.PlainSize == 0 ? header.EncryptedSize : header.PlainSize);
      fuzz::Require(*outcome.Written == fuzz::DigestOf(&plaintext[entry.Body], size),
                    "a stored body is written as its plaintext");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> trailer = fuzz::WalkTrailer(true);
  if (size == 0) return 0;
  const TPreparation preparation = static_cast<TPreparation>(data[0] % 3);
  std::vector<uint8_t> file(data + 1, data + size);
  const TTableLayout table = LayOut(file);
  const std::vector<uint8_t> plaintext = file;
  Prepare(file, table, preparation);
  file.insert(file.end(), trailer.begin(), trailer.end());

  TMainForm form;
  fuzz::OpenInMemory(form, file);
  fuzz::Require(ReadTrailer(form) == TTrailerFault::None && form.Trailer.Hardened,
                "the fixed trailer has the hardened magic");
  form.Password = fuzz::kWalkPassword;
  form.HardenedKeys = fuzz::HardenedWalkKeys();
  // What the password check leaves with the keys: the EntryCount the tags bind.
  form.HardenedKeys.TaggedEntryCount = table.EntryCount;
  const std::optional<std::vector<fuzz::TEntryOutcome>> outcomes = fuzz::WalkAndCheck(form, "C:\\Ziel");
  if (outcomes) CheckOutcomes(*outcomes, file, plaintext, table, preparation);
  return 0;
}
