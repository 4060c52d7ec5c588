/*
 * Checks two output helpers: JSON written by JsonWriter and read back with MiniJson gives the same
 * values, and ProgressLine lays out a bar, a percent, a speed and a name cut to fit its width.
 */
#include <gtest/gtest.h>

#include "dad/cli/Json.h"
#include "dad/host/TerminalProgress.h"
#include "MiniJson.h"

namespace dad {
namespace {

TEST(Json, NestedDocumentParsesBack) {
  JsonWriter json;
  json.BeginObject();
  // Backslash, quotes, newline, tab, a control byte and a two-byte UTF-8 character must all
  // survive writing and parsing back unchanged.
  json.Key("name").String("C:\\a \"b\"\n\t\x01 \xC3\xBC");
  json.Key("none").Null();
  json.Key("empty").BeginArray().EndArray();
  json.Key("list").BeginArray().Number(-5).Bool(true).BeginObject().EndObject().EndArray();
  json.EndObject();
  minijson::Value document = minijson::Parse(json.Text());
  EXPECT_EQ(document["name"].text, "C:\\a \"b\"\n\t\x01 \xC3\xBC");
  EXPECT_TRUE(document["none"].IsNull());
  EXPECT_TRUE(document["empty"].items.empty());
  ASSERT_EQ(document["list"].items.size(), 3u);
  EXPECT_EQ(document["list"][0].number, -5);
  EXPECT_TRUE(document["list"][1].boolean);
  EXPECT_EQ(document["list"][2].kind, minijson::Value::Kind::Object);
}

TEST(ProgressLine, FitsItsWidthAndKeepsTheEndOfTheName) {
  std::string line = ProgressLine("docs/report.txt", 42, 3.5e6, 80);
  EXPECT_EQ(line.rfind("[########------------]  42%     3.5 MB/s docs/report.txt", 0), 0u) << line;

  // The figures take 41 columns; 46 leave 5: "..." and the name's last two
  // characters (counted as characters, not bytes).
  std::string narrow = ProgressLine("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xBC\xC3\xBC", 100, 0, 46);
  EXPECT_EQ(narrow.substr(narrow.size() - 7), "...\xC3\xBC\xC3\xBC") << narrow;
  // At width 10 the line is cut to its first ten columns, and 250 percent still shows only '#' in
  // the bar.
  EXPECT_EQ(ProgressLine("x", 250, 0, 10), "[#########");
}

}  // namespace
}  // namespace dad
