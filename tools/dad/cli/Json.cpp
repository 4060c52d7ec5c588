/*
 * Builds indented JSON by appending to text_. Each value-producing call first runs BeforeValue,
 * which, inside a container, writes the comma and the newline with indent; filled_ records for
 * each open container whether a comma is due. Key sets afterKey_ so the value that follows stays
 * on the key's line. Begin and End calls must pair, since Close pops filled_ without checking it.
 */
#include "dad/cli/Json.h"

#include <cstdio>

namespace dad {

namespace {

// `utf8` as a quoted JSON string.
std::string JsonQuote(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!filled_.empty()) {
    if (filled_.back()) text_ += ',';
    // Indent is two spaces per open container: a value inside an object inside an array gets four.
    text_ += '\n' + std::string(2 * filled_.size(), ' ');
    filled_.back() = true;
  }
}

void JsonWriter::Close(char bracket) {
  bool filled = filled_.back();
  filled_.pop_back();
  // An empty container closes straight after its bracket as {} or []; a filled one puts the
  // closing bracket on a new line at the parent's indent.
  if (filled) text_ += '\n' + std::string(2 * filled_.size(), ' ');
  text_ += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  text_ += '{';
  filled_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  text_ += '[';
  filled_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(const std::string& key) {
  BeforeValue();
  text_ += JsonQuote(key) + ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(const std::string& utf8) {
  BeforeValue();
  text_ += JsonQuote(utf8);
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
  return *this;
}

}  // namespace dad
