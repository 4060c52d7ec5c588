// The entry table read entry by entry (layout: archive/Format.h). The walk and
// the readers that write nothing (dad list, dad test) share it, so that they
// apply the same length checks and take an entry's content by the same rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/Format.h"
#include "archive/MainForm.h"
#include "base/Stream.h"
#include "crypto/PasswordPreparation.h"

struct TEntryTablePlace {
  int32_t Length = 0;      // TableLength, its count word included
  int32_t EntryCount = 0;
  int64_t Start = 0;       // file offset of EntryCount
  int64_t End = 0;         // file offset of the TableLength word
};

struct TEntryRecord {
  TEntryHeader Header;
  int32_t NameLength = 0;
  std::string Name;        // the decrypted stored name
  int64_t BodyOffset = 0;  // file offset of the body ciphertext
};

// Checks an entry's name and body lengths against what is left of the table
// from `position` (just after its NameLength word), before anything is read or
// allocated for them. Raises Exception "Damaged entry table".
void CheckEntryLengths(const TEntryTablePlace& table, int64_t position, int32_t nameLength, int32_t encryptedSize);

// Reads TableLength and EntryCount (needs NoticeEnd). Raises Exception
// "Damaged entry table" when the table does not lie inside the file or cannot
// hold EntryCount entries.
TEntryTablePlace FindEntryTable(TMainForm& form);

// Decrypts the whole source (ProgressTotal := its size); the name ends at its
// first zero byte. Decryption errors pass on.
std::string DecryptName(TMainForm& form, TMemoryStream& source, const TKeyBlock& key);

// The header and decrypted name of the entry that begins at file offset
// `position`; leaves ArchiveStream at its body. Raises Exception "Damaged entry
// table" for a length that does not fit inside the table; a name that cannot
// be decrypted raises too.
TEntryRecord ReadEntryRecord(TMainForm& form, const TEntryTablePlace& table, int64_t position, const TKeyBlock& key);
// Every entry's record, in table order; raises as ReadEntryRecord does.
std::vector<TEntryRecord> ReadEntryRecords(TMainForm& form, const TEntryTablePlace& table, const TKeyBlock& key);

// Moves the entry's file content into dest as the walk takes it (see
// CopyEntryBody): false when the walk would not write it, with the reason in
// `problem` when given. Nothing raises.
bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TKeyBlock& key, TStream& dest,
                      std::string* problem = nullptr);
