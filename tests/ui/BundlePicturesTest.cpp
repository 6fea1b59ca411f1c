// The bundle's icon pictures are drawn artwork: each decodes at its scale and, unless it is one of
// the few plain marks or stretched grounds, is more than one flat shape (a disc, a box or a ring
// in one colour, which is what a stand-in looks like to a person reading the screen).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"

namespace {

namespace fs = std::filesystem;
using platform::Image;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool inked(const Image& image, int x, int y) { return image.pixel(x, y).alpha8() >= 128; }

// What a one-colour picture's silhouette is: "box" (it fills its bounds), "disc", "ring" (every
// ray from the middle meets ink first at one distance, away from the middle) or "" (a drawing).
std::string flatShape(const Image& image) {
  const int w = image.pixelWidth(), h = image.pixelHeight();
  int x0 = w, y0 = h, x1 = -1, y1 = -1, count = 0;
  platform::Color first;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!inked(image, x, y)) continue;
      const auto c = image.pixel(x, y);
      if (count++ == 0) first = c;
      const double apart = std::max({std::abs(c.red - first.red), std::abs(c.green - first.green), std::abs(c.blue - first.blue)});
      if (apart > 0.09) return "";
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (count == 0) return "box";
  const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
  if (count >= 0.92 * bw * bh) return "box";
  const double cx = (x0 + x1 + 1) / 2.0, cy = (y0 + y1 + 1) / 2.0, r = std::max(bw, bh) / 2.0;
  bool disc = std::abs(bw - bh) <= 2;
  for (int y = 0; disc && y < h; ++y) {
    for (int x = 0; disc && x < w; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if ((d < r - 1.5 && !inked(image, x, y)) || (d > r + 1.5 && inked(image, x, y))) disc = false;
    }
  }
  if (disc) return "disc";
  double nearest = r + 1, farthest = 0;
  for (int k = 0; k < 36; ++k) {
    const double a = k * M_PI / 18;
    double hit = -1;
    for (double t = 0; t <= r + 1 && hit < 0; t += 0.5) {
      const int x = static_cast<int>(cx + t * std::cos(a)), y = static_cast<int>(cy + t * std::sin(a));
      if (x >= 0 && x < w && y >= 0 && y < h && inked(image, x, y)) hit = t;
    }
    if (hit < 0) return "";
    nearest = std::min(nearest, hit), farthest = std::max(farthest, hit);
  }
  return nearest > r / 3 && farthest - nearest <= 3 ? "ring" : "";
}

Image decoded(const fs::path& path) {
  const bool doubled = path.stem().string().ends_with("@2x");
  auto image = platform::ImageCodec::decodePNG(readAll(path), doubled ? 2 : 1);
  EXPECT_TRUE(image.ok()) << path;
  return image.ok() ? *image : Image(1, 1);
}

TEST(BundlePictures, SmallPicturesAreDrawingsNotFlatShapes) {
  // Plain by design: the empty choosers are rings; the rest are grounds and lines stretched under
  // other views, and the large illustrations are not icons.
  const std::set<std::string> plain = {"chat_choose@2x.png",   "chat_choose_off@2x.png", "icon_unchoose@2x.png",
                                       "list_edit_unselect@2x.png", "voucherbg@2x.png", "voucherline@2x.png",
                                       "wishbg1@2x.png",       "wishbg2@2x.png",         "wishbg3@2x.png",
                                       "scanner_line@2x.png"};
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(platform::Bundle::resourcePath("images"))) {
    if (entry.path().extension() != ".png") continue;
    const auto name = entry.path().filename().string();
    const Image image = decoded(entry.path());
    if (image.pixelWidth() > 120 || image.pixelHeight() > 120) continue;
    ++checked;
    const auto shape = flatShape(image);
    if (plain.contains(name)) continue;
    EXPECT_EQ(shape, "") << name << " is a flat " << shape;
  }
  EXPECT_GT(checked, 200) << "the bundle's pictures were found";
  for (const char* ring : {"chat_choose@2x.png", "icon_unchoose@2x.png"}) {
    EXPECT_EQ(flatShape(decoded(platform::Bundle::resourcePath("images") / ring)), "ring") << ring << " reads as not chosen";
  }
}

TEST(BundlePictures, EveryEmoticonIsItsOwnEighteenPointPicture) {
  std::set<std::vector<std::uint8_t>> seen;
  for (int n = 1; n <= 105; ++n) {
    const auto path = platform::Bundle::resourcePath("images") / (std::to_string(n) + "@2x.png");
    const Image image = decoded(path);
    EXPECT_EQ(image.pixelWidth(), 36) << n;
    EXPECT_EQ(image.pixelHeight(), 36) << n;
    EXPECT_EQ(image.pixel(0, 0).alpha8(), 0) << n << " lies on the bubble's own colour";
    EXPECT_TRUE(seen.insert(image.pixels()).second) << n << " draws the same as another emoticon";
  }
}

}  // namespace
