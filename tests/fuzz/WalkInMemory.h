// The entry walk with its entries kept in memory, and the promises both walk
// targets check after it:
// - only Exception leaves the walk, and it leaves the walk exactly when it
//   leaves dad's reading of the same table (ReadEntryRecords);
// - every entry is either written or reported not written, in table order;
// - a written entry's path lies under the destination, and its content is
//   what dad test takes from the same entry;
// - every entry that dad test finds bad is reported not written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/Entries.h"
#include "archive/EntryTable.h"

namespace fuzz {

// What a written entry's content came to: its length and CRC-32.
struct TContentDigest {
  int64_t Size = 0;
  uint32_t Crc = 0;
  bool operator==(const TContentDigest& other) const { return Size == other.Size && Crc == other.Crc; }
};

// Takes every byte written to it and keeps only their digest, so that an
// entry's content costs no memory whatever it inflates to.
class TDigestSink : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  const TContentDigest& Digest() const { return digest_; }

 private:
  TContentDigest digest_;
};

TContentDigest DigestOf(const uint8_t* data, size_t size);

// The walk's output: where each entry would be written, its content digested.
class TMemoryEntries : public TEntryOutput {
 public:
  struct Written {
    int32_t Index;
    std::string Path;
    TContentDigest Content;
  };

  std::string Place(const std::string& base, const std::string& name, std::string& problem) override;
  std::string Write(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                    const std::string& path) override;
  const std::vector<Written>& Entries() const { return written_; }

 private:
  std::vector<Written> written_;
};

// One entry's outcome in the walk, by table order.
struct TEntryOutcome {
  TEntryRecord Record;  // as dad reads it
  std::optional<TContentDigest> Written;
  std::string Reason;  // of an entry not written
};

// Walks the table of `form` (opened, the password checked, keys set) into
// memory under `destination` and checks the promises above. The outcome of
// every entry, or nothing when the walk refused the table.
std::optional<std::vector<TEntryOutcome>> WalkAndCheck(TMainForm& form, const std::string& destination);

}  // namespace fuzz
