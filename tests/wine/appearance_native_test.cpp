// The record's colours as they reach the screen: a screenshot of a dressed
// window, read at pixels where nothing but the coloured background can show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dad/pack/PlainInfoText.h"
#include "dad/pack/ThemeLogo.h"
#include "dad/pack/Themes.h"
#include "platform/Cp1252.h"
#include "wine/Screenshot.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

constexpr uint32_t kLogoColor = 0x1080F0;

// Within `tolerance` per channel, for rows of the gradient between its ends.
::testing::AssertionResult Near(const Rgb& seen, const Rgb& expected, int tolerance) {
  if (std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
      std::abs(seen.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "saw " << ::testing::PrintToString(seen) << ", expected "
                                       << ::testing::PrintToString(expected);
}

struct Box {
  long left, top, right, bottom;
};

struct Places {
  Box link, panel, password, destination, ok, cancel, logo, info;
};

class Appearance : public WineTest {
 protected:
  // Opens the window with `spec` and takes its screenshot; "" when both went well.
  std::string Show(const dad::ArchiveSpec& spec, const std::string& name) {
    // A flat button under the pointer would draw its edge, and its leaving
    // is noticed by a timer: the pointer is out of the way before it opens.
    Ask("pointer 0 0");
    const std::string opened = OpenWindow(spec);
    if (!opened.empty()) return opened;
    const auto placeOf = [&](const std::string& control) {
      const std::vector<long> n = Numbers(Ask("rect " + control));
      return n.size() == 4 ? Box{n[0], n[1], n[2], n[3]} : Box{-1, -1, -1, -1};
    };
    places_ = {placeOf("LinkLabel"), placeOf("MainPanel"),    placeOf("PasswordEdit"), placeOf("DestinationEdit"),
               placeOf("OkButton"),  placeOf("CancelButton"), placeOf("LogoBox"),      placeOf("InfoView")};
    shot_ = Screenshot::Take(name);
    return shot_.Width() > 0 ? "" : "no screenshot";
  }

  // The record's colours where nothing but the coloured background can show.
  void ExpectRecordColours(const AppearanceRecord& colors) {
    const Places& p = places_;
    // The link text is centred at the top; its bottom left corner is background.
    EXPECT_EQ(shot_.At(p.link.left + 3, p.link.bottom - 3), FromColorValue(colors.LinkBackColor));
    // Left of the panel's controls (they start 16 pixels in), the gradient shows.
    const int rows = static_cast<int>(p.panel.bottom - p.panel.top);
    EXPECT_EQ(shot_.At(p.panel.left + 4, p.panel.top), FromColorValue(colors.GradientTopColor));
    EXPECT_EQ(shot_.At(p.panel.left + 4, p.panel.bottom - 1), FromColorValue(colors.GradientBottomColor));
    const Rgb top = FromColorValue(colors.GradientTopColor), bottom = FromColorValue(colors.GradientBottomColor);
    const int middle = rows / 2;
    const Rgb halfway{top.r + (bottom.r - top.r) * middle / (rows - 1),
                      top.g + (bottom.g - top.g) * middle / (rows - 1),
                      top.b + (bottom.b - top.b) * middle / (rows - 1)};
    EXPECT_TRUE(Near(shot_.At(p.panel.left + 4, p.panel.top + middle), halfway, 1));
    // Right ends of the edit boxes hold no text.
    EXPECT_EQ(shot_.At(p.password.right - 3, p.password.bottom - 3), FromColorValue(colors.PasswordBackColor));
    EXPECT_EQ(shot_.At(p.destination.right - 3, p.destination.bottom - 3), FromColorValue(colors.DestinationBackColor));
    // Button faces, inside any edge and away from the centred caption.
    EXPECT_EQ(shot_.At(p.ok.left + 6, p.ok.top + 6), FromColorValue(colors.OkBackColor));
    EXPECT_EQ(shot_.At(p.cancel.left + 6, p.cancel.top + 6), FromColorValue(colors.CancelBackColor));
    EXPECT_EQ(shot_.At(p.info.right - 30, p.info.bottom - 3), FromColorValue(colors.InfoBackColor));
  }

  Places places_{};
  Screenshot shot_;
};

TEST_F(Appearance, RecordColoursReachTheScreen) {
  const AppearanceRecord colors = DistinctColors();
  dad::ArchiveSpec spec = PlainSpec();
  spec.logo = SolidBitmap(200, 100, kLogoColor);
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
      "Willkommen! Die Dateien dieses Pakets sind verschl\\'fcsselt.\\par "
      "Mehr dazu unter https://example.org/info\\par}";
  spec.info.assign(rtf.begin(), rtf.end());
  ASSERT_EQ(Show(spec, "dressed-window"), "");
  ExpectRecordColours(colors);
  // A 200 x 100 logo in the 385 x 185 box stands unscaled, flush right, at the top.
  const Box& logo = places_.logo;
  EXPECT_EQ(shot_.At(logo.left + 185, logo.top), FromColorValue(kLogoColor));
  EXPECT_EQ(shot_.At(logo.right - 1, logo.top + 99), FromColorValue(kLogoColor));
  EXPECT_NE(shot_.At(logo.left + 184, logo.top + 50), FromColorValue(kLogoColor));
  EXPECT_NE(shot_.At(logo.left + 250, logo.top + 100), FromColorValue(kLogoColor));
}

// What dad pack stores without a single option: the default theme, its logo
// filling the box, and a plain-text info text, in German and in English. The
// view shows the text line for line and finds the address in it as a link.
TEST_F(Appearance, TheDefaultThemeWithItsLogoAndPlainInfoText) {
  struct Case {
    uint8_t language;
    std::string text;  // UTF-8
  };
  const Case cases[] = {
      {0,
       "Willkommen! Gr\xC3\xB6\xC3\x9F"
       "e: 1,5 MB, Preis 0 \xE2\x82\xAC.\n\nMehr dazu \xC3\xBC"
       "ber "
       "https://ombrix.example/hilfe\n"},
      {1,
       "Welcome! Size: 1.5 MB, price 0 \xE2\x82\xAC, na\xC3\xAFve caf\xC3\xA9.\n\nMore at "
       "https://ombrix.example/help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language ? "English" : "German");
    AppearanceRecord record = dad::ThemeRecord(dad::DefaultTheme());
    record.LanguageCode = c.language;
    dad::ArchiveSpec spec = WithAppearance(PlainSpec(), record);
    spec.logo = dad::DrawThemeLogo(record);
    std::string error;
    const std::string rtf = dad::PlainTextToRtf(c.text, error).value_or(error);
    spec.info.assign(rtf.begin(), rtf.end());
    ASSERT_EQ(Show(spec, c.language ? "default-theme-en" : "default-theme-de"), "");
    ExpectRecordColours(record);
    // The logo stands at the box's own size: the gradient in its top left
    // corner, the padlock's rim in the label colour in the middle.
    const Box& logo = places_.logo;
    EXPECT_EQ(logo.right - logo.left, 385);
    EXPECT_TRUE(Near(shot_.At(logo.left, logo.top), FromColorValue(record.GradientTopColor), 3));
    EXPECT_EQ(shot_.At(logo.left + 192, logo.top + 88), FromColorValue(record.PasswordLabelColor));

    // The view counts a paragraph's end as one character, and WM_GETTEXT gives it as CR LF.
    const std::string stored = *Utf8ToCp1252(c.text);
    std::string shown = stored;
    for (size_t at = 0; (at = shown.find('\n', at)) != std::string::npos; at += 2) shown.replace(at, 1, "\r\n");
    EXPECT_EQ(Ask("text InfoView").substr(0, shown.size()), shown);
    // Wine opens an address with its winebrowser, started by the program.
    Ask("clickchar InfoView " + std::to_string(stored.find("https:") + 3));
    EXPECT_NE(Ask("spawned winebrowser.exe 15000").rfind("error", 0), 0u) << "the address was not a link";
    Ask("kill");
  }
}

}  // namespace
}  // namespace wine
