// The entry table read entry by entry (layout: archive/Format.h). The walk and
// the readers that write nothing (dad list, dad test) share it, so that they
// apply the same length checks and take an entry's content by the same rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/EntryKeys.h"
#include "archive/Format.h"
#include "archive/MainForm.h"
#include "base/Stream.h"
#include "crypto/HmacSha256.h"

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

// The reason given for a hardened entry whose tag does not match, whatever
// else went wrong with it.
constexpr char kAuthenticationFails[] = "the data was changed: the authentication check fails";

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

// Moves the entry's file content into dest as the walk takes it (see
// CopyEntryBody): false when the walk would not write it, with the reason in
// `problem` when given. A hardened entry is taken only when its tag matches
// once the whole body has gone through it. Nothing raises.
bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, TStream& dest,
                      std::string* problem = nullptr);

// The reason to give for an entry that failed for `problem`: for a hardened
// entry whose tag does not match (read whole again from the archive),
// kAuthenticationFails; else `problem`. An entry given up because the
// session is ending keeps that reason.
std::string AuthenticatedProblem(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                 const std::string& problem);
