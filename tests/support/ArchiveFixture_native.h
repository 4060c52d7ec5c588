// Archives written by the archive writer for tests, and the program pointed at
// them.
#pragma once

#include <string>

#include "archive/MainForm.h"
#include "dad/writer/ArchiveWriter.h"

// A 2x2 24-bit bitmap, with or without the 14-byte file header ("BM").
dad::Bytes SmallBitmap(bool withFileHeader);

// Every trailer item present: a small stub, the password "geheim", a logo (with
// its file header) and an info block, the three texts, an appearance record of
// distinct bytes, the plain magic, and no entries.
dad::ArchiveSpec FullArchiveSpec();

// Points the program file at `hostPath` and opens it (OpenArchive).
void OpenArchiveFile(TMainForm& form, const std::string& hostPath);
