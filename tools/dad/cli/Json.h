// A small JSON writer for --json: one document, two-space indents, commas
// placed by the writer. Strings go in as UTF-8 and are escaped here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dad {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // Inside an object: the next value's key.
  JsonWriter& Key(const std::string& key);
  JsonWriter& String(const std::string& utf8);
  JsonWriter& Number(int64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // The document, ending in a line feed.
  std::string Text() const { return text_ + "\n"; }

 private:
  void BeforeValue();
  void Close(char bracket);

  std::string text_;
  // One entry per open container: whether it holds a value yet.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

}  // namespace dad
