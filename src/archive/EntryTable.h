// The entry table read without writing anything: for listing and testing an
// archive (dad list, dad test). It applies the walk's length checks and takes
// an entry's content by the walk's rules, so that an entry refused here is one
// that ExtractEntries would not write either.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/Entries.h"
#include "archive/MainForm.h"
#include "base/Stream.h"
#include "crypto/PasswordPreparation.h"

// A stored name is decrypted whole in memory, so a longer NameLength is taken
// for damage and refused before anything is read for it. A Windows path has at
// most 32767 characters.
constexpr int32_t kMaxNameLength = 65536;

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

// The four header words of the entry at the stream's position.
TEntryHeader ReadEntryHeader(TStream& archive);
// Checks an entry's name and body lengths against what is left of the table
// from `position` (just after its NameLength word), before anything is read or
// allocated for them. Raises Exception "Damaged entry table".
void CheckEntryLengths(const TEntryTablePlace& table, int64_t position, int32_t nameLength, int32_t encryptedSize);

// Reads TableLength and EntryCount (needs NoticeEnd). Raises Exception
// "Damaged entry table" when the table does not lie inside the file or cannot
// hold EntryCount entries.
TEntryTablePlace FindEntryTable(TMainForm& form);

// Every entry's header and decrypted name, in table order. Raises Exception
// "Damaged entry table" for a length that does not fit inside the table; a
// name that cannot be decrypted raises too.
std::vector<TEntryRecord> ReadEntryRecords(TMainForm& form, const TEntryTablePlace& table, const TKeyBlock& key);

// Moves the entry's file content into dest as the walk takes it (see
// CopyEntryBody): false when the walk would not write it. Nothing raises.
bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TKeyBlock& key, TStream& dest);
