// An entry that takes the reader long to read from a small archive: the tests
// that must act while an entry is written (Cancel, the end of the session, a
// kill, a signal) use it.
#pragma once

#include <string>

#include "dad/writer/ArchiveWriter.h"

// An entry whose zlib data inflates to `inflatedMiB` MiB of zero bytes from
// about a thousandth of that, made without deflating all of it. Deflate codes
// a MiB of zeros that follows zeros as matches at distance 1, which mean the
// same wherever they stand after zeros: the stream is the first MiB, the block
// of the second MiB over and over, an empty final block (bits 1, 01, then the
// end code: 03 00) and the Adler-32 of n zeros, (n mod 65521) << 16 | 1. Its
// PlainSize is `plainMiB` MiB: the program writes that much and reads the rest
// on to the check value. Stored as it is, with PlainSize set apart from
// StoredSize, it is taken for a compressed entry.
dad::WriterEntry ZeroRun(const std::string& name, int inflatedMiB, int plainMiB);
