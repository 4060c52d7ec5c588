// dad pack without a single option: a theme for every colour, a logo drawn in
// the theme's colours to fill the logo box, and plain text as the info text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dad/pack/ColorOption.h"
#include "dad/cli/Dad.h"
#include "dad/pack/PlainInfoText.h"
#include "dad/pack/ThemeLogo.h"
#include "dad/pack/Themes.h"
#include "platform/Bitmap.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "platform/Files.h"
#include "support/TempFolder.h"
#include "ui/Handlers.h"
#include "ui/Startup.h"
#include "ui/WindowFixture.h"
#include "DadTestSupport.h"
#include "MiniJson.h"

namespace dad {
namespace {

using dadtest::DadResult;
using dadtest::ReadFile;
using dadtest::RunDad;
using dadtest::WriteFile;

// The record as stored: the 100 bytes before the archive's magic word.
std::string StoredRecord(const std::string& archive) {
  const std::string bytes = ReadFile(archive);
  return bytes.size() < 104 ? "" : bytes.substr(bytes.size() - 104, 100);
}

class ThemeTest : public WindowTest {
 protected:
  ThemeTest() {
    WriteFile(stub_, "MZ stand-in for the extractor");
    WriteFile(Path("in/a.txt"), "a");
  }
  std::string Path(const std::string& relative) const { return temp_.File(relative); }

  DadResult Pack(std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"pack", "-o", archive_, "-p", "x", "--stub", stub_, "-q"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(Path("in"));
    return RunDad(args);
  }

  // The extractor's start-up over the packed archive, in the headless window.
  void StartWindow() {
    platform::OverrideProgramFilePath(platform::headless::WindowsPath(archive_));
    StartupSequence(Form());
  }

  TempFolder temp_;
  const std::string stub_ = Path("stub.exe");
  const std::string archive_ = Path("archive.exe");
};

TEST_F(ThemeTest, EveryThemeStoresItsColoursAndColorOptionsGoOverThem) {
  const std::vector<ColorField>& fields = ColorFields();
  ASSERT_EQ(fields.size(), size_t(kThemeColorCount));
  for (const Theme& theme : Themes()) {
    ASSERT_EQ(Pack({"--theme", theme.name, "--color", "OkTextColor=#123456"}).status, kExitOk) << theme.name;
    minijson::Value colors = minijson::Parse(RunDad({"info", archive_, "--json"}).out)["colors"];
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::string expected =
          std::string(fields[i].name) == "OkTextColor" ? "#123456" : FormatColorValue(theme.colors[i]);
      EXPECT_EQ(colors[fields[i].name].text, expected) << theme.name << " " << fields[i].name;
    }
  }
  // No option at all: the default theme, which is a theme of its own.
  ASSERT_EQ(Pack().status, kExitOk);
  const std::string stored = StoredRecord(archive_);
  const TAppearanceBytes expected = AppearanceBytes(ThemeRecord(DefaultTheme()));
  EXPECT_EQ(stored, std::string(expected.begin(), expected.end()));
  EXPECT_STRNE(DefaultTheme().name, "classic");
}

TEST_F(ThemeTest, ClassicWithoutALogoIsTodaysRecordByteForByte) {
  ASSERT_EQ(Pack({"--theme", "classic", "--no-logo"}).status, kExitOk);
  const TAppearanceBytes today = DefaultAppearanceBytes();
  EXPECT_EQ(StoredRecord(archive_), std::string(today.begin(), today.end()));
  minijson::Value facts = minijson::Parse(RunDad({"info", archive_, "--json"}).out);
  EXPECT_EQ(facts["logo"]["size"].number, 0);
}

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const Rgb& rgb) {
  const auto linear = [](uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb.r) + 0.7152 * linear(rgb.g) + 0.0722 * linear(rgb.b);
}

double Contrast(const Rgb& a, const Rgb& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb Between(const Rgb& a, const Rgb& b, int step, int steps) {
  const auto mix = [&](uint8_t x, uint8_t y) { return uint8_t(x + (y - x) * step / steps); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// Every text against what stands behind it, at WCAG AA (4.5:1). System
// colours count as a fresh Windows 10 shows them. The labels stand on the
// gradient, so they are checked against all of it. The info text is the
// rich-text view's own black, its links Windows' link blue. `classic` is the
// historic record, kept as it was: its red labels on white fall short.
TEST(ThemeContrast, EveryTextMeetsWcagAaOnItsBackground) {
  const uint32_t kBlack = 0x000000, kLinkBlue = 0x80000000u | 26;
  for (const Theme& theme : Themes()) {
    if (std::string(theme.name) == "classic") continue;
    const AppearanceRecord r = ThemeRecord(theme);
    struct Pair {
      const char* text;
      uint32_t fore, back;
    };
    std::vector<Pair> pairs = {
        {"link bar", r.LinkTextColor, r.LinkBackColor},
        {"password", r.PasswordTextColor, r.PasswordBackColor},
        {"destination", r.DestinationTextColor, r.DestinationBackColor},
        {"browse", r.BrowseTextColor, r.BrowseBackColor},
        {"mask", r.MaskTextColor, r.MaskBackColor},
        {"OK", r.OkTextColor, r.OkBackColor},
        {"cancel", r.CancelTextColor, r.CancelBackColor},
        {"info text", kBlack, r.InfoBackColor},
        {"info link", kLinkBlue, r.InfoBackColor},
    };
    for (const Pair& p : pairs) {
      EXPECT_GE(Contrast(ShownColor(p.fore), ShownColor(p.back)), 4.5) << theme.name << ": " << p.text;
    }
    const Rgb top = ShownColor(r.GradientTopColor), bottom = ShownColor(r.GradientBottomColor);
    for (int step = 0; step <= 16; ++step) {
      const Rgb back = Between(top, bottom, step, 16);
      for (const Pair& label :
           {Pair{"password label", r.PasswordLabelColor, 0}, Pair{"destination label", r.DestinationLabelColor, 0},
            Pair{"status", r.StatusTextColor, 0}}) {
        EXPECT_GE(Contrast(ShownColor(label.fore), back), 4.5) << theme.name << ": " << label.text << " at " << step;
      }
    }
  }
}

// The logo dad draws is read by the extractor's own decoder and stands in the
// window's box at its size, unscaled: it fills the box.
TEST_F(ThemeTest, WithoutALogoTheThemesLogoFillsTheBox) {
  ASSERT_EQ(Pack({"--theme", "dark"}).status, kExitOk);
  StartWindow();
  const platform::Bitmap& logo = Form().LogoBitmap;
  const platform::Rect box = Form().LogoBox->Bounds();
  ASSERT_FALSE(logo.Empty());
  EXPECT_EQ(logo.Width(), box.width);
  EXPECT_EQ(logo.Height(), box.height);
  const LogoPlacement placement = PlaceLogo(box.width, box.height, logo.Width(), logo.Height());
  EXPECT_FALSE(placement.stretch);
  EXPECT_EQ(placement.target.left, 0);
  EXPECT_EQ(placement.target.top, 0);

  ASSERT_EQ(Pack({"--no-logo"}).status, kExitOk);
  Rebuild();
  StartWindow();
  EXPECT_TRUE(Form().LogoBitmap.Empty());
}

// Every theme's logo: the gradient where the box begins, the padlock in the
// label colour in its middle.
TEST(ThemeLogo, DrawsTheThemesColours) {
  for (const Theme& theme : Themes()) {
    const AppearanceRecord record = ThemeRecord(theme);
    const Bytes bmp = DrawThemeLogo(record);
    platform::Bitmap logo;
    ASSERT_TRUE(logo.LoadFromBytes(bmp.data(), bmp.size())) << theme.name;
    const auto pixel = [&](int x, int y) {  // 24-bit rows, bottom-up, 4-byte aligned
      const uint8_t* p =
          &logo.Dib()[logo.PixelOffset() + size_t(logo.Height() - 1 - y) * ((logo.Width() * 3 + 3) & ~3) + 3 * x];
      return Rgb{p[2], p[1], p[0]};
    };
    // The box begins a few rows into the gradient: its colour has moved a little.
    const auto near = [](const Rgb& a, const Rgb& b) {
      return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
    };
    const Rgb top = ShownColor(record.GradientTopColor), corner = pixel(0, 0);
    EXPECT_TRUE(near(corner, top)) << theme.name;
    const Rgb label = ShownColor(record.PasswordLabelColor), rim = pixel(logo.Width() / 2, 88);
    EXPECT_TRUE(near(rim, label)) << theme.name;
  }
}

struct PlainCase {
  std::string text, body, error;  // body: the RTF between the header and the closing brace
};

TEST(PlainInfoText, LinesBecomeParagraphsAndCp1252Escapes) {
  const PlainCase cases[] = {
      {"Hallo\nWelt\n", "Hallo\\par\r\nWelt\\par\r\n", ""},
      {"eins\r\n\r\nzwei", "eins\\par\r\n\\par\r\nzwei\\par\r\n", ""},
      {"alt\rMac", "alt\\par\r\nMac\\par\r\n", ""},
      {"{a} \\b\tc", "\\{a\\} \\\\b\\tab c\\par\r\n", ""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e f\xC3\xBCr 5 \xE2\x82\xAC",
       "Gr\\'fc\\'dfe f\\'fcr 5 \\'80\\par\r\n", ""},
      {"\xEF\xBB\xBFSiehe https://example.org/a_b?x=1&y=%20#top",
       "Siehe https://example.org/a_b?x=1&y=%20#top\\par\r\n", ""},
      {"", "", ""},
      {"gut\nPfeil \xE2\x86\x92", "",
       "line 2: the character '\xE2\x86\x92' U+2192 is not in the archive's code page (CP1252)"},
      {"Kanji \xE6\xBC\xA2", "", "line 1: the character '\xE6\xBC\xA2' U+6F22 is not"},
      {"a\n\nb \xFF", "", "line 3: not UTF-8 text"},
      {"bell\x07", "", "line 1: the character U+0007 is a control character"},
  };
  const std::string header = "{\\rtf1\\ansi\\ansicpg1252";
  for (const PlainCase& c : cases) {
    std::string error;
    const std::optional<std::string> rtf = PlainTextToRtf(c.text, error);
    if (!c.error.empty()) {
      EXPECT_FALSE(rtf) << c.text;
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      continue;
    }
    ASSERT_TRUE(rtf) << error;
    EXPECT_EQ(rtf->rfind(header, 0), 0u) << *rtf;
    const size_t body = rtf->find("\\fs20 ") + 6;
    EXPECT_EQ(rtf->substr(body), c.body + "}") << c.text;
  }
}

TEST(PlainInfoText, PlainByNameOrByContent) {
  const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  EXPECT_FALSE(IsPlainInfoText("info.rtf", bytes("{\\rtf1 Hallo}")));
  EXPECT_FALSE(IsPlainInfoText("info", bytes("{\\rtf1 Hallo}")));
  EXPECT_TRUE(IsPlainInfoText("Info.TXT", bytes("{\\rtf1 as text}")));
  EXPECT_TRUE(IsPlainInfoText("info.rtf", bytes("Hallo")));
  EXPECT_TRUE(IsPlainInfoText("info", bytes("")));
}

// Through dad pack to the window's view: the converted text, in either language.
TEST_F(ThemeTest, PlainInfoTextReachesTheWindowAsRichText) {
  const std::string text =
      "Willkommen! Gr\xC3\xBC\xC3\x9F"
      "e, 5 \xE2\x82\xAC.\n\nhttps://example.org/info\n";
  WriteFile(Path("info.txt"), text);
  for (const char* language : {"de", "en"}) {
    ASSERT_EQ(Pack({"--info", Path("info.txt"), "--language", language}).status, kExitOk);
    Rebuild();
    StartWindow();
    std::string error;
    const std::string rtf = PlainTextToRtf(text, error).value_or("");
    EXPECT_EQ(Form().InfoView->RichContent().rfind(rtf, 0), 0u) << Form().InfoView->RichContent();
  }
}

}  // namespace
}  // namespace dad
