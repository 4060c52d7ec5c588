// Opening an archive and reading its trailer: the items from the end of the
// archive (archive/Format.h), read in their order, each one needing the tail
// distance the one before it set.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "archive/Format.h"
#include "archive/MainForm.h"

// GetModuleFileNameA, ExeFolder := its FolderPart, the file opened for shared
// reading as ArchiveStream (empty when it cannot be), and its ArchiveEnd, from
// which every reader below counts its tail distances.
void OpenArchive(TMainForm& form);
// The same for the archive at `path` (a program path): dad's archives. False
// when the file cannot be opened.
bool OpenArchiveAt(TMainForm& form, const std::string& path);
// The archive read from `stream` (bytes held in memory: the fuzz targets),
// its ArchiveEnd worked out; ArchivePath and ExeFolder are left as they are.
void OpenArchiveStream(TMainForm& form, std::unique_ptr<TStream> stream);

// Reads every item of the trailer into form.Trailer (archive/TrailerRecord.h),
// in their fixed order, and also where the magic is missing: each reader copes
// with any file. The appearance record is read over form.Trailer.Appearance,
// which stays where the file is too short to hold one. Stored sizes are tested
// against the file before anything is allocated for them. None for an
// archive, else why the file is none.
TTrailerFault ReadTrailer(TMainForm& form);
// Sets Trailer.SetupMode and Trailer.Hardened; true for any of the four magic
// values.
bool CheckTrailerMagic(TMainForm& form);

// The `length` bytes at tail distance `tail` from the archive's end, when they
// lie wholly in front of it and arrive whole; nothing otherwise. Stored lengths
// are not to be trusted: this allocates only after that test.
std::optional<std::string> ReadTailBytes(TMainForm& form, int64_t tail, int32_t length);
