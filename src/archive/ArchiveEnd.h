// Where the archive ends inside the program file: the point E from which every
// tail distance of the trailer counts (archive/Format.h).
//
// An unsigned package ends with its magic, so E is the file size. A signer
// (Authenticode) appends an attribute certificate table and names it in data
// directory 4 of the PE header, by file offset:
//
//   [ program | archive ... magic | 0-7 zero bytes | WIN_CERTIFICATE records ]
//                                 E                 table offset          size
//
// The table is the one part of the file the signature does not cover, so
// nothing of it may be read as the archive: a damaged table is no package,
// and the file size is never taken in its place.
#pragma once

#include <cstdint>

#include "base/Stream.h"

enum class TArchiveEndFault {
  None,
  SectionsOutsideFile,   // the section table does not lie inside the file
  TableTooSmall,         // Size below one record header (8)
  TableUnaligned,        // the table's offset is not a multiple of 8
  TableInsideImage,      // it starts inside the headers or a section's raw data
  TableNotAtEnd,         // offset + Size is not the file size
  RecordDamaged,         // a WIN_CERTIFICATE record does not walk the table
  NoArchiveBeforeTable,  // no magic in front of the table and its padding
};

struct TArchiveEnd {
  int64_t End = 0;                     // E; 0 for a file that is no package
  int64_t CertificateTableOffset = 0;  // 0: the file is not signed
  int64_t CertificateTableSize = 0;
  TArchiveEndFault Fault = TArchiveEndFault::None;
};

// Works out E from the whole file. Without a PE header, or with directory 4
// absent or 0/0, E is the file size, less 1 to 7 zero bytes that follow a
// valid magic (the padding a signer left when the signature was removed).
// With a certificate table, E is its offset less the fewest zero bytes in
// front of it that leave a valid magic just before E; a table that is not
// well formed gives a Fault and E = 0. Reads nothing outside the file, and
// leaves the stream at its position.
TArchiveEnd FindArchiveEnd(TStream& file);
