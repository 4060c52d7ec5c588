// The record's colours as they reach the screen: a screenshot of a dressed
// window, read at pixels where nothing but the coloured background can show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "wine/Screenshot.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

using Appearance = WineTest;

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

TEST_F(Appearance, RecordColoursReachTheScreen) {
  const AppearanceRecord colors = DistinctColors();
  dad::ArchiveSpec spec = PlainSpec();
  spec.logo = SolidBitmap(200, 100, kLogoColor);
  spec.info = dad::Bytes{};
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
      "Willkommen! Die Dateien dieses Pakets sind verschl\\'fcsselt.\\par "
      "Mehr dazu unter https://example.org/info\\par}";
  spec.info.assign(rtf.begin(), rtf.end());
  ASSERT_EQ(OpenWindow(spec), "");
  Ask("pointer 0 0");  // a flat button under the pointer would draw its edge
  Ask("sleep 500");
  auto placeOf = [&](const std::string& control) {
    const std::vector<long> n = Numbers(Ask("rect " + control));
    return n.size() == 4 ? Box{n[0], n[1], n[2], n[3]} : Box{-1, -1, -1, -1};
  };
  const Box link = placeOf("LinkLabel"), panel = placeOf("MainPanel"), password = placeOf("PasswordEdit"),
            destination = placeOf("DestinationEdit"), ok = placeOf("OkButton"), cancel = placeOf("CancelButton"),
            logo = placeOf("LogoBox"), info = placeOf("InfoView");
  const Screenshot shot = Screenshot::Take("dressed-window");
  ASSERT_GT(shot.Width(), 0) << "no screenshot";

  // The link text is centred at the top; its bottom left corner is background.
  EXPECT_EQ(shot.At(link.left + 3, link.bottom - 3), FromColorValue(colors.LinkBackColor));
  // Left of the panel's controls (they start 16 pixels in), the gradient shows.
  const int rows = static_cast<int>(panel.bottom - panel.top);
  EXPECT_EQ(shot.At(panel.left + 4, panel.top), FromColorValue(colors.GradientTopColor));
  EXPECT_EQ(shot.At(panel.left + 4, panel.bottom - 1), FromColorValue(colors.GradientBottomColor));
  const Rgb top = FromColorValue(colors.GradientTopColor), bottom = FromColorValue(colors.GradientBottomColor);
  const int middle = rows / 2;
  const Rgb halfway{top.r + (bottom.r - top.r) * middle / (rows - 1), top.g + (bottom.g - top.g) * middle / (rows - 1),
                    top.b + (bottom.b - top.b) * middle / (rows - 1)};
  EXPECT_TRUE(Near(shot.At(panel.left + 4, panel.top + middle), halfway, 1));
  // Right ends of the edit boxes hold no text.
  EXPECT_EQ(shot.At(password.right - 3, password.bottom - 3), FromColorValue(colors.PasswordBackColor));
  EXPECT_EQ(shot.At(destination.right - 3, destination.bottom - 3), FromColorValue(colors.DestinationBackColor));
  // Button faces, inside any edge and away from the centred caption.
  EXPECT_EQ(shot.At(ok.left + 6, ok.top + 6), FromColorValue(colors.OkBackColor));
  EXPECT_EQ(shot.At(cancel.left + 6, cancel.top + 6), FromColorValue(colors.CancelBackColor));
  EXPECT_EQ(shot.At(info.right - 30, info.bottom - 3), FromColorValue(colors.InfoBackColor));
  // A 200 x 100 logo in the 385 x 185 box stands unscaled, flush right, at the top.
  EXPECT_EQ(shot.At(logo.left + 185, logo.top), FromColorValue(kLogoColor));
  EXPECT_EQ(shot.At(logo.right - 1, logo.top + 99), FromColorValue(kLogoColor));
  EXPECT_NE(shot.At(logo.left + 184, logo.top + 50), FromColorValue(kLogoColor));
  EXPECT_NE(shot.At(logo.left + 250, logo.top + 100), FromColorValue(kLogoColor));
}

}  // namespace
}  // namespace wine
