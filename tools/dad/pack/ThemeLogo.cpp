/*
 * Draws the default logo as a 24-bit BMP. A Picture holds a floating-point colour per pixel and is
 * first filled with the panel gradient for the box's rows. Shapes are then painted in order, each
 * later shape covering the earlier ones. A shape is a test on a point, so Paint samples each pixel
 * on a 4 by 4 grid and blends by coverage. Colours come from the record's words through
 * ShownColor, so system colour words take Windows' default values.
 */
#include "dad/pack/ThemeLogo.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "archive/LogoBox.h"
#include "dad/pack/Themes.h"
#include "platform/ByteOrder.h"

namespace dad {

namespace {

// The box stands 8 rows into a panel about 390 rows high: the logo's rows
// take the gradient's colours there, so that it blends into the panel.
constexpr int kBoxTopInPanel = 8;
constexpr int kPanelHeight = 390;
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Color {
  double r, g, b;
};

Color ColorOf(uint32_t word) {
  const Rgb rgb = ShownColor(word);
  return {double(rgb.r), double(rgb.g), double(rgb.b)};
}

// t is 0 for a and 1 for b, and values between blend linearly: t 0.25 from 0 toward 200 gives 50.
Color Mix(const Color& a, const Color& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

using Shape = std::function<bool(double x, double y)>;

class Picture {
 public:
  // Every pixel starts at zero, black, until FillRows covers it.
  Picture(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}

  void FillRows(const Color& top, const Color& bottom) {
    for (int y = 0; y < height_; ++y) {
      // Row y takes the panel's fraction (8 + y) / 389, so the box's first row sits 8/389 of the
      // way from the gradient's top to its bottom, as it does in the panel.
      const Color row = Mix(top, bottom, double(kBoxTopInPanel + y) / (kPanelHeight - 1));
      std::fill_n(pixels_.begin() + size_t(y) * width_, width_, row);
    }
  }

  // Covers each pixel by the share of its samples inside the shape.
  void Paint(const Shape& inside, const Color& color) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit at quarter-pixel centres: x + 0.125, 0.375, 0.625 and 0.875. Each true
            // result adds 1.
            hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          }
        }
        // 8 of 16 hits blend halfway to the colour; a pixel with no hit is left as it is.
        if (hits) At(x, y) = Mix(At(x, y), color, double(hits) / (kSamples * kSamples));
      }
    }
  }

  Bytes Bmp() const {
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and is stored as
    // 12.
    const uint32_t rowBytes = (uint32_t(width_) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * uint32_t(height_);
    // 54 bytes of headers: the 14-byte file header and the 40-byte info header. The zero fill
    // leaves compression and the other unset fields at 0.
    Bytes bmp(54 + pixelBytes, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    StoreLe32(&bmp[2], 54 + pixelBytes);
    StoreLe32(&bmp[10], 54);
    StoreLe32(&bmp[14], 40);
    StoreLe32(&bmp[18], uint32_t(width_));
    // A positive height means bottom-up rows, so picture row 0 is written last in the file.
    StoreLe32(&bmp[22], uint32_t(height_));
    StoreLe16(&bmp[26], 1);
    StoreLe16(&bmp[28], 24);
    StoreLe32(&bmp[34], pixelBytes);
    for (int y = 0; y < height_; ++y) {
      uint8_t* row = &bmp[54 + size_t(height_ - 1 - y) * rowBytes];
      for (int x = 0; x < width_; ++x) {
        const Color& c = pixels_[size_t(y) * width_ + x];
        // Each pixel is stored blue, green, red.
        row[3 * x] = Channel(c.b);
        row[3 * x + 1] = Channel(c.g);
        row[3 * x + 2] = Channel(c.r);
      }
    }
    return bmp;
  }

 private:
  Color& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
  // Rounds to the nearest integer and clamps to 0..255.
  static uint8_t Channel(double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

  int width_, height_;
  std::vector<Color> pixels_;
};

Shape RoundedRect(double left, double top, double width, double height, double radius) {
  return [=](double x, double y) {
    // dx and dy are the distances outside the inner rectangle shrunk by the radius, and are zero
    // inside it. Both are nonzero only in a corner, where the point must lie within the radius of
    // that corner's centre.
    const double dx = std::max({left + radius - x, 0.0, x - (left + width - radius)});
    const double dy = std::max({top + radius - y, 0.0, y - (top + height - radius)});
    return x >= left && x <= left + width && y >= top && y <= top + height && dx * dx + dy * dy <= radius * radius;
  };
}

Shape Circle(double cx, double cy, double radius) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

// A ring's upper half with straight legs down to `legEnd`: the shackle.
Shape Shackle(double cx, double cy, double inner, double outer, double legEnd) {
  return [=](double x, double y) {
    const double dx = x - cx, dy = y - cy;
    // Above the centre, the shape is the ring between the inner and outer radius. Below it, the
    // shape is two vertical bands, from inner to outer on each side, down to legEnd.
    if (y <= cy) {
      const double d2 = dx * dx + dy * dy;
      return d2 >= inner * inner && d2 <= outer * outer;
    }
    const double ax = std::abs(dx);
    return y <= legEnd && ax >= inner && ax <= outer;
  };
}

}  // namespace

Bytes DrawThemeLogo(const AppearanceRecord& record) {
  // The padlock takes its colours from the record: the outline from the password label, the body
  // from the link bar's back and the keyhole from OK's back.
  const Color top = ColorOf(record.GradientTopColor), bottom = ColorOf(record.GradientBottomColor);
  const Color line = ColorOf(record.PasswordLabelColor), body = ColorOf(record.LinkBackColor),
              keyhole = ColorOf(record.OkBackColor);
  Picture picture(kLogoBoxWidth, kLogoBoxHeight);
  picture.FillRows(top, bottom);

  const double cx = kLogoBoxWidth / 2.0, bodyTop = 86, bodyWidth = 112, bodyHeight = 80;
  // The halo lies only 12 % of the way from the gradient's top colour toward the outline colour,
  // which makes a faint disc behind the lock.
  const Color halo = Mix(top, line, 0.12);
  picture.Paint(Circle(cx, 100, 84), halo);
  // The legs reach 4 pixels into the body so that no gap shows, and the body outline painted next
  // covers their ends.
  picture.Paint(Shackle(cx, 66, 26, 40, bodyTop + 4), line);
  const double left = cx - bodyWidth / 2;
  picture.Paint(RoundedRect(left, bodyTop, bodyWidth, bodyHeight, 14), line);
  // The inner body sits 5 pixels in on each side, which leaves a 5-pixel outline ring in the line
  // colour.
  picture.Paint(RoundedRect(left + 5, bodyTop + 5, bodyWidth - 10, bodyHeight - 10, 10), body);
  picture.Paint(Circle(cx, bodyTop + 30, 11), keyhole);
  // The slot starts 2 pixels below the keyhole circle's centre, so the two join into one keyhole.
  picture.Paint(RoundedRect(cx - 5, bodyTop + 32, 10, 28, 4), keyhole);
  return picture.Bmp();
}

}  // namespace dad
