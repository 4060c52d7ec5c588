// The entry table read entry by entry (layout: archive/Format.h). The walk and
// the readers that write nothing (dad list, dad test) share it, so that they
// apply the same length checks; an entry's content is taken by the rules of
// archive/EntryBody.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/EntryKeys.h"
#include "archive/Format.h"
#include "archive/MainForm.h"

struct TEntryTablePlace {
  int32_t Length = 0;  // TableLength, its count word included
  int32_t EntryCount = 0;
  int64_t Start = 0;      // file offset of EntryCount
  int64_t End = 0;        // file offset of the TableLength word
  bool Hardened = false;  // every entry ends in its tag
};

// What a reader keeps of each entry: dad holds one for every entry of the
// table, so it keeps only what places the entry and names it (the tag of a
// hardened entry is computed from the archive when its body is read).
struct TEntryRecord {
  TEntryHeader Header;
  int32_t NameLength = 0;
  int32_t Index = 0;       // in table order, from 0
  int64_t BodyOffset = 0;  // file offset of the body ciphertext
  std::string Name;        // the decrypted stored name
};

// Reads TableLength and EntryCount (needs NoticeEnd and Hardened). Raises
// Exception "Damaged entry table" when the table does not lie inside the file
// or cannot hold EntryCount entries.
TEntryTablePlace FindEntryTable(TMainForm& form);

// The header and decrypted name of entry `index`, which begins at file offset
// `position`; leaves ArchiveStream at its body. Raises Exception "Damaged entry
// table" for a length that does not fit inside the table; a name that cannot
// be decrypted raises too.
TEntryRecord ReadEntryRecord(TMainForm& form, const TEntryTablePlace& table, int64_t position, int32_t index,
                             const TEntryKeys& keys);
// The file offset of the entry after it.
int64_t NextEntryOffset(const TEntryTablePlace& table, const TEntryRecord& entry);
// Every entry's record, in table order; raises as ReadEntryRecord does.
std::vector<TEntryRecord> ReadEntryRecords(TMainForm& form, const TEntryTablePlace& table, const TEntryKeys& keys);
