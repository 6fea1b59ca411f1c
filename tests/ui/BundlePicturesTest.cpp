// The bundle's icon pictures are drawn artwork: each decodes at its scale and, unless it is one of
// the few plain marks or stretched grounds, is more than one flat shape (a disc, a box or a ring
// in one colour, which is what a stand-in looks like to a person reading the screen). The larger
// illustrations fill the frames their screens give them with several colours across the whole
// picture, and the voucher's date strips keep its words readable.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// What a picture shows over a ground of the given colour, as a fraction of white per channel.
platform::Color over(const Image& image, int x, int y, platform::Color ground) {
  const auto c = image.pixel(x, y);
  return platform::Color::rgb(c.red * c.alpha + ground.red * (1 - c.alpha), c.green * c.alpha + ground.green * (1 - c.alpha),
                              c.blue * c.alpha + ground.blue * (1 - c.alpha));
}

double luminance(platform::Color c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; }

TEST(BundlePictures, LargeIllustrationsFillTheirFramesWithADrawing) {
  // Each picture at the size of the frame its screen shows it in (points), so nothing is stretched
  // out of shape: the brochure styles' thumbnails, the home guide's pages, the goods page templates'
  // previews on a 320-point screen, the certification prompt's samples (a document, or a person
  // holding it), the empty list's marks, the about page's mark on a 320-point screen.
  struct Case {
    std::string name;
    double width, height;
  };
  std::vector<Case> cases = {
      {"brochure_art_retro_thumbnail", 100, 120}, {"brochure_cute_thumbnail", 100, 120},
      {"brochure_business_thumbnail", 100, 120},  {"brochure_chinese_style_thumbnail", 100, 120},
      {"homeGuideImage1", 170, 130},              {"homeGuideImage2", 170, 130},
      {"homeGuideImage3", 170, 130},              {"homeGuideImage4", 170, 130},
      {"homeGuideImage5", 170, 130},              {"template_product_common", 140, 170},
      {"template_product_concise_fluent", 140, 170}, {"comBusiness", 200, 130},
      {"about_us", 320, 240},   {"idCard1_2", 200, 130},
      {"empty_list_new", 125, 125}, {"empty_arrow_new", 125, 125},
  };
  for (int kind = 1; kind <= 7; ++kind) {
    cases.push_back({"idCard" + std::to_string(kind), 200, 130});
    cases.push_back({"idCard" + std::to_string(kind) + "_1", 200, 130});
  }
  std::set<std::vector<std::uint8_t>> seen;
  for (const auto& c : cases) {
    const Image image = decoded(platform::Bundle::resourcePath("images") / (c.name + "@2x.png"));
    EXPECT_EQ(image.size().width, c.width) << c.name;
    EXPECT_EQ(image.size().height, c.height) << c.name;
    EXPECT_TRUE(seen.insert(image.pixels()).second) << c.name << " draws the same as another picture";
    // A colour counts when it covers a hundredth of the picture (colours read to 4 bits a channel,
    // over white as the screens show them); a stand-in is one or two flat colours.
    std::map<int, int> area;
    const int w = image.pixelWidth(), h = image.pixelHeight();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto p = over(image, x, y, platform::Color::whiteColor());
        ++area[static_cast<int>(p.red * 15.99) << 8 | static_cast<int>(p.green * 15.99) << 4 | static_cast<int>(p.blue * 15.99)];
      }
    }
    int colours = 0, ground = 0, groundArea = 0;
    for (const auto& [colour, count] : area) {
      if (count * 100 >= w * h) ++colours;
      if (count > groundArea) ground = colour, groundArea = count;
    }
    EXPECT_GE(colours, 4) << c.name << " is not a drawing of a few colours";
    // Every quarter holds something besides the picture's main colour (a thirtieth of it): not a
    // box with one mark.
    for (int q = 0; q < 4; ++q) {
      const int x0 = (q % 2) * w / 2, y0 = (q / 2) * h / 2;
      int other = 0;
      for (int y = y0; y < y0 + h / 2; ++y) {
        for (int x = x0; x < x0 + w / 2; ++x) {
          const auto p = over(image, x, y, platform::Color::whiteColor());
          other += (static_cast<int>(p.red * 15.99) << 8 | static_cast<int>(p.green * 15.99) << 4 | static_cast<int>(p.blue * 15.99)) != ground;
        }
      }
      EXPECT_GT(other * 33, w * h / 4) << c.name << " leaves its quarter " << q << " bare";
    }
  }
}

TEST(BundlePictures, VoucherDateStripsKeepTheirWordsReadable) {
  // The strip lies under the voucher's dates and state across the card's foot: an unused voucher's
  // grey words over its own colour, a used one's white words over the grey card.
  struct Case {
    const char* name;
    platform::Color card, words;
  };
  const Case cases[] = {
      {"unusedump", platform::Color::rgb255(255, 80, 80), platform::Color::rgb255(80, 80, 80)},
      {"unusedump", platform::Color::rgb255(40, 120, 200), platform::Color::rgb255(80, 80, 80)},
      {"usedump", platform::Color::rgb255(207, 207, 207), platform::Color::whiteColor()},
  };
  for (const auto& c : cases) {
    const Image image = decoded(platform::Bundle::resourcePath("images") / (std::string(c.name) + "@2x.png"));
    EXPECT_EQ(image.size().width, 300) << c.name;
    EXPECT_EQ(image.size().height, 40) << c.name;
    // Where the words stand (from 4 points down), each pixel sets them further apart from their
    // ground than the bare card would.
    const double bare = std::abs(luminance(c.words) - luminance(c.card));
    int worse = 0;
    for (int y = 8; y < image.pixelHeight(); ++y) {
      for (int x = 0; x < image.pixelWidth(); ++x) {
        worse += std::abs(luminance(c.words) - luminance(over(image, x, y, c.card))) <= bare + 0.03;
      }
    }
    EXPECT_EQ(worse, 0) << c.name << " hides its words over " << c.card.red << "," << c.card.green << "," << c.card.blue;
  }
  // The strip's top edge is a stub's torn edge: ink and gaps alternate along it.
  const Image unused = decoded(platform::Bundle::resourcePath("images") / "unusedump@2x.png");
  int changes = 0;
  for (int x = 1; x < unused.pixelWidth(); ++x) changes += inked(unused, x, 4) != inked(unused, x - 1, 4);
  EXPECT_GT(changes, 40) << "the strip's top edge is straight";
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
