// A strict little JSON reader for checking dad's --json output: objects,
// arrays, strings (escapes included), integers, true, false, null. Anything
// else, or trailing text, throws std::runtime_error.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace minijson {

// One struct stands for every kind of value: only the fields matching kind are filled and the rest
// keep their defaults, so a false Bool and a Null differ only in kind. Objects live in a std::map,
// so members come out sorted by key, and a key given twice keeps its last value.
struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  int64_t number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> members;

  // Looks the key up before checking the kind; a non-object has an empty members map, so the find
  // is harmless, and a missing member and a wrong kind both throw std::runtime_error.
  const Value& operator[](const std::string& key) const {
    auto found = members.find(key);
    if (kind != Kind::Object || found == members.end()) throw std::runtime_error("no member " + key);
    return found->second;
  }
  // Bounds-checked through at(), so a bad index, or any index into a non-array, throws
  // std::out_of_range rather than std::runtime_error.
  const Value& operator[](size_t index) const { return items.at(index); }
  bool IsNull() const { return kind == Kind::Null; }
};

class Parser {
 public:
  // Only a reference to the text is kept, so the string must outlive the parser.
  explicit Parser(const std::string& text) : text_(text) {}

  // One value, then nothing but blanks: "[1] x" parses the array, skips the blank and then fails
  // at offset 4.
  Value Document() {
    Value value = Parse();
    SkipBlanks();
    if (at_ != text_.size()) Fail("text after the document");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error("JSON: " + why + " at " + std::to_string(at_));
  }
  void SkipBlanks() {
    while (at_ < text_.size() && std::string(" \t\r\n").find(text_[at_]) != std::string::npos) ++at_;
  }
  // Matches a literal at the current offset without skipping blanks or looking at what follows, so
  // "truex" takes true and leaves the x to fail later.
  bool Take(const std::string& word) {
    if (text_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }
  void Expect(char c) {
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] != c) Fail(std::string("expected ") + c);
    ++at_;
  }

  Value Parse() {
    SkipBlanks();
    if (at_ >= text_.size()) Fail("unexpected end");
    Value value;
    char c = text_[at_];
    if (c == '{') {
      value.kind = Value::Kind::Object;
      ++at_;
      SkipBlanks();
      if (Take("}")) return value;
      do {
        SkipBlanks();
        std::string key = String();
        Expect(':');
        value.members[key] = Parse();
        SkipBlanks();
      } while (Take(","));
      Expect('}');
    } else if (c == '[') {
      value.kind = Value::Kind::Array;
      ++at_;
      SkipBlanks();
      if (Take("]")) return value;
      do {
        value.items.push_back(Parse());
        SkipBlanks();
      } while (Take(","));
      Expect(']');
    } else if (c == '"') {
      value.kind = Value::Kind::String;
      value.text = String();
    } else if (Take("true")) {
      value.kind = Value::Kind::Bool;
      value.boolean = true;
    } else if (Take("false")) {
      value.kind = Value::Kind::Bool;
    } else if (Take("null")) {
      value.kind = Value::Kind::Null;
    } else {
      // Only an optional minus and decimal digits are read: "-12]" gives -12 with the scan stopped
      // at ']', while a fraction or exponent ends the number early and fails at the next expected
      // character.
      value.kind = Value::Kind::Number;
      size_t start = at_;
      if (text_[at_] == '-') ++at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      // Fails on a lone minus and on any first character that starts no value, such as a letter.
      if (at_ == start || (at_ == start + 1 && text_[start] == '-')) Fail("bad value");
      value.number = std::stoll(text_.substr(start, at_ - start));
    }
    return value;
  }

  // The caller must already have skipped blanks, because the opening quote has to sit at the
  // current offset.
  std::string String() {
    if (at_ >= text_.size() || text_[at_] != '"') Fail("expected a string");
    ++at_;
    std::string out;
    while (true) {
      if (at_ >= text_.size()) Fail("unterminated string");
      unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return out;
      if (c < 0x20) Fail("raw control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) Fail("unterminated escape");
      char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (at_ + 4 > text_.size()) Fail("short \\u escape");
          unsigned code = static_cast<unsigned>(std::stoul(text_.substr(at_, 4), nullptr, 16));
          at_ += 4;
          if (code >= 0x80) Fail("only ASCII \\u escapes are expected");
          out += static_cast<char>(code);
          break;
        }
        default: Fail("bad escape");
      }
    }
  }

  const std::string& text_;
  size_t at_ = 0;
};

inline Value Parse(const std::string& text) { return Parser(text).Document(); }

}  // namespace minijson
