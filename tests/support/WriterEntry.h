// An entry for the archive writer in one call, for the tests and the fuzz seed
// generator that build archives of every kind of entry.
#pragma once

#include <string>
#include <utility>

#include "dad/writer/ArchiveWriter.h"

// A text's bytes, as an entry's content.
inline dad::Bytes BytesOf(const std::string& text) { return dad::Bytes(text.begin(), text.end()); }

inline dad::WriterEntry Entry(const std::string& name, dad::Bytes content, bool compressed, bool runAfter = false) {
  dad::WriterEntry entry;
  entry.name = name;
  entry.content = std::move(content);
  if (compressed) entry.zlibLevel = 9;
  entry.runAfter = runAfter;
  return entry;
}
