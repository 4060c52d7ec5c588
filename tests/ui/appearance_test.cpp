/*
 * Tests that the 100-byte appearance record lands on the right controls: a record whose every byte
 * differs shows which offset each control's colour came from, and further tests check the round
 * trip back to bytes, the reserved bytes, the language texts, an all-zero record, the progress
 * bar, and the default record.
 */
#include <functional>
#include <string>

#include "ui/Appearance.h"
#include "WindowFixture.h"

namespace {

using platform::ColorValue;
using platform::Control;

// Byte i of the record holds i + 1, so the word at offset o reads
// (o+1) | (o+2) << 8 | (o+3) << 16 | (o+4) << 24 and names its offset.
TAppearanceBytes DistinctBytes() {
  TAppearanceBytes bytes{};
  // Byte i holds i + 1, so no two words are alike.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  return bytes;
}

ColorValue WordAt(int offset) {
  // Offset 40 gives 0x2C2B2A29, the word DistinctBytes puts there.
  return static_cast<uint32_t>(offset + 1) | static_cast<uint32_t>(offset + 2) << 8 |
         static_cast<uint32_t>(offset + 3) << 16 | static_cast<uint32_t>(offset + 4) << 24;
}

struct Landing {
  const char* where;
  int offset;
  std::function<ColorValue(TMainForm&)> read;
};

// The form background and the gradient top both read the word at 40; no control reads 72..79,
// which the reserved-byte test relies on.
const Landing kLandings[] = {
    {"form background", 40, [](TMainForm& f) { return f.MainForm->Color(); }},
    {"link background", 0, [](TMainForm& f) { return f.LinkLabel->Color(); }},
    {"link shadow", 4, [](TMainForm& f) { return f.LinkLabel->ShadowColor(); }},
    {"link text", 8, [](TMainForm& f) { return f.LinkLabel->FontColor(); }},
    {"password label text", 12, [](TMainForm& f) { return f.PasswordLabel->FontColor(); }},
    {"password background", 16, [](TMainForm& f) { return f.PasswordEdit->Color(); }},
    {"password text", 20, [](TMainForm& f) { return f.PasswordEdit->FontColor(); }},
    {"destination label text", 24, [](TMainForm& f) { return f.DestinationLabel->FontColor(); }},
    {"destination background", 28, [](TMainForm& f) { return f.DestinationEdit->Color(); }},
    {"destination text", 32, [](TMainForm& f) { return f.DestinationEdit->FontColor(); }},
    {"status text", 36, [](TMainForm& f) { return f.StatusLabel->FontColor(); }},
    {"gradient top", 40, [](TMainForm& f) { return f.MainPanel->GradientTop(); }},
    {"gradient bottom", 44, [](TMainForm& f) { return f.MainPanel->GradientBottom(); }},
    {"info background", 48, [](TMainForm& f) { return f.InfoView->Color(); }},
    {"bar", 52, [](TMainForm& f) { return f.ProgressBar->BarColor(); }},
    {"browse background", 56, [](TMainForm& f) { return f.BrowseButton->Color(); }},
    {"browse text", 60, [](TMainForm& f) { return f.BrowseButton->FontColor(); }},
    {"mask background", 64, [](TMainForm& f) { return f.MaskButton->Color(); }},
    {"mask text", 68, [](TMainForm& f) { return f.MaskButton->FontColor(); }},
    {"ok background", 80, [](TMainForm& f) { return f.OkButton->Color(); }},
    {"ok text", 84, [](TMainForm& f) { return f.OkButton->FontColor(); }},
    {"cancel background", 88, [](TMainForm& f) { return f.CancelButton->Color(); }},
    {"cancel text", 92, [](TMainForm& f) { return f.CancelButton->FontColor(); }},
};

using AppearanceTest = WindowTest;

TEST_F(AppearanceTest, EveryStoredColourLandsOnItsControl) {
  ApplyAppearance(Form(), ParseAppearance(DistinctBytes()));
  for (const Landing& l : kLandings) {
    SCOPED_TRACE(l.where);
    // Every control must show exactly the word at its offset.
    EXPECT_EQ(l.read(Form()), WordAt(l.offset));
  }
  // Byte 96 holds 97 in DistinctBytes, a code outside the table of languages, and is still copied.
  EXPECT_EQ(Form().Language, 97);  // byte 96, copied whatever its value
  // The shadow keeps the depth it was built with.
  EXPECT_EQ(Form().LinkLabel->ShadowDepth(), 1);
}

TEST_F(AppearanceTest, RecordGoesBackToTheSameBytes) {
  TAppearanceBytes bytes = DistinctBytes();
  EXPECT_EQ(AppearanceBytes(ParseAppearance(bytes)), bytes);
}

TEST_F(AppearanceTest, ReservedBytesChangeNothingOnScreen) {
  TAppearanceBytes plain = DistinctBytes();
  TAppearanceBytes changed = plain;
  // Bytes 72, 75 and 79 lie in the gap no landing reads, and 97 and 99 lie after the language
  // byte, so no colour may change.
  for (int i : {72, 75, 79, 97, 99}) changed[i] ^= 0xFF;
  ApplyAppearance(Form(), ParseAppearance(changed));
  for (const Landing& l : kLandings) {
    SCOPED_TRACE(l.where);
    EXPECT_EQ(l.read(Form()), WordAt(l.offset));
  }
}

struct LanguageCase {
  uint8_t code;
  const char* password;
  const char* destination;
  const char* ok;
  const char* cancel;
};

// A code with no texts of its own leaves all four texts empty.
const LanguageCase kLanguages[] = {
    {0, "Passworteingabe", "Zielverzeichnis", "OK", "Beenden"},
    {1, "Password", "Destination", "OK", "Exit"},
    {2, "", "", "", ""},
};

TEST_F(AppearanceTest, LanguageCodeGivesTheFourTexts) {
  for (const LanguageCase& c : kLanguages) {
    SCOPED_TRACE(static_cast<int>(c.code));
    // A default record with only the language set, so colours do not matter here.
    AppearanceRecord record;
    record.LanguageCode = c.code;
    ApplyAppearance(Form(), record);
    EXPECT_EQ(Form().Language, c.code);
    EXPECT_EQ(Form().PasswordLabel->Text(), c.password);
    EXPECT_EQ(Form().DestinationLabel->Text(), c.destination);
    EXPECT_EQ(Form().OkButton->Text(), c.ok);
    EXPECT_EQ(Form().CancelButton->Text(), c.cancel);
  }
}

// All-zero bytes: every colour 0 and language code 0, which gives the German texts.
TEST_F(AppearanceTest, ZeroRecordIsBlackAndGerman) {
  ApplyAppearance(Form(), ParseAppearance(TAppearanceBytes{}));
  for (const Landing& l : kLandings) {
    SCOPED_TRACE(l.where);
    EXPECT_EQ(l.read(Form()), 0u);
  }
  EXPECT_EQ(Form().PasswordLabel->Text(), "Passworteingabe");
  EXPECT_EQ(Form().CancelButton->Text(), "Beenden");
  // Setting the text colours gave every text its font; bold stays as built.
  EXPECT_TRUE(Form().PasswordLabel->HasFont());
  EXPECT_TRUE(Form().PasswordLabel->Bold());
  EXPECT_TRUE(Form().CancelButton->Bold());
}

TEST_F(AppearanceTest, BarStandsAtZeroAndStaysHidden) {
  // A bar moved beforehand must be set back to 0 by the appearance.
  Form().ProgressBar->SetPosition(37);
  ApplyAppearance(Form(), ParseAppearance(DistinctBytes()));
  EXPECT_EQ(Form().ProgressBar->Position(), 0);
  EXPECT_FALSE(Form().ProgressBar->Visible());
}

TEST(AppearanceDefaults, StoredWordsAreTheDefaults) {
  const struct {
    int offset;
    uint32_t color;
  } kDefaults[] = {
      {0, 0x000000},  {4, 0xFFFFFF},  {8, 0x0000FF},  {12, 0x0000FF}, {16, 0x00FFFF}, {20, 0x000000}, {24, 0x0000FF},
      {28, 0x008000}, {32, 0xFFFFFF}, {40, 0xFFFFFF}, {44, 0x000000}, {48, 0x808080}, {52, 0xFF0000}, {56, 0x800000},
      {60, 0xFFFFFF}, {80, 0xFF0000}, {84, 0xFFFFFF}, {88, 0xFF0000}, {92, 0xFFFFFF},
  };
  TAppearanceBytes bytes = DefaultAppearanceBytes();
  for (const auto& d : kDefaults) {
    SCOPED_TRACE(d.offset);
    // The top byte is widened to uint32_t first, since shifting a byte promoted to int by 24
    // overflows for values from 0x80 up.
    uint32_t stored = bytes[d.offset] | bytes[d.offset + 1] << 8 | bytes[d.offset + 2] << 16 |
                      static_cast<uint32_t>(bytes[d.offset + 3]) << 24;
    EXPECT_EQ(stored, d.color);
  }
  // Language code 0 gives the German texts, as the language test shows.
  EXPECT_EQ(bytes[96], 0);  // German
}

}  // namespace
