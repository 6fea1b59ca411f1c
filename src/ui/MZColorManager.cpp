/*
 * Turns colour texts into colours, chooses legible word colours and makes small images. The two
 * placeholder getters go through loadOnce, which fills a slot of one process-wide cache, and a
 * reset hook empties that cache. imageWithText takes its ground from letterAvatarColor and paints
 * the text over it, working in points on an image sized in pixels.
 */
#include "ui/MZColorManager.h"

#include <array>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenLegibility.h"

namespace {

// -1 marks a character that is no hex digit, so it cannot be mistaken for a value from 0 to 15.
int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

struct PlaceholderCache {
  std::shared_ptr<platform::Image> avatar;
  std::shared_ptr<platform::Image> picture;
};

PlaceholderCache& cache() {
  static PlaceholderCache c;
  static const bool registered = [] {
    // Registered once, when the first call initialises the static. The hook must run later and not
    // during registration, because entering cache() again while `registered` is being initialised
    // is undefined. It drops only the cache's own references, so an image still held elsewhere
    // lives on.
    platform::registerResetHook([] { cache() = PlaceholderCache{}; });
    return true;
  }();
  (void)registered;
  return c;
}

// A failed load is not cached, so a picture that arrives later is still found.
std::shared_ptr<platform::Image> loadOnce(std::shared_ptr<platform::Image>& slot, const char* name) {
  if (slot) return slot;
  auto loaded = platform::ImageCodec::named(name);
  if (!loaded) {
    platform::logError(std::string("placeholder picture ") + name + ": " + loaded.error().describe());
    return nullptr;
  }
  slot = loaded.value();
  return slot;
}

int pixels(double points, double scale) {
  // Rounds up so that a part of a pixel still gets a whole one: 33.5 points at scale 3 make 101
  // pixels. The small subtraction keeps floating-point noise from adding a pixel, as when a
  // product meant to be 30 comes out a hair above it. Zero and negative sizes give 0.
  const double p = std::ceil(points * scale - 1e-9);
  return p > 0 ? static_cast<int>(p) : 0;
}

}  // namespace

platform::Color MZColorManager::getColorFromColorString(std::string_view text) {
  const std::u16string units = platform::toUtf16(text);
  // The length is counted in UTF-16 units, and the first unit is skipped without being compared to
  // '#'.
  if (units.size() != 7) return platform::Color::whiteColor();
  std::uint32_t value = 0;
  for (std::size_t i = 1; i < units.size(); ++i) {
    const int d = hexDigit(units[i]);
    // The digits read so far stay in the low bits: "#12G456" stops at 0x12, which is red 0, green
    // 0, blue 18.
    if (d < 0) break;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  // "#336699" gives 0x33, 0x66 and 0x99, which are 0.2, 0.4 and 0.6.
  return platform::Color::rgb(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1);
}

platform::Color MZColorManager::legibleOn(platform::Color words, platform::Color ground) {
  using platform::screen::contrastRatio;
  if (contrastRatio(words, ground) >= kLegibleWords) return words;
  const auto dark = platform::Color::rgb255(51, 51, 51);
  const auto light = platform::Color::whiteColor();
  // Equal contrasts go to the dark grey.
  return contrastRatio(dark, ground) >= contrastRatio(light, ground) ? dark : light;
}

std::shared_ptr<platform::Image> MZColorManager::imageWithColor(platform::Color color) {
  auto image = std::make_shared<platform::Image>(1, 1, 1.0);
  platform::Canvas canvas(*image);
  canvas.fillRect(platform::Rect(0, 0, 1, 1), color);
  return image;
}

std::shared_ptr<platform::Image> MZColorManager::imageForDefaultAvatar() {
  return loadOnce(cache().avatar, kDefaultAvatarName);
}

std::shared_ptr<platform::Image> MZColorManager::imageForDefaultImage() {
  return loadOnce(cache().picture, kDefaultImageName);
}

platform::Color MZColorManager::letterAvatarColor(std::int32_t managerId) {
  static constexpr std::array<std::array<int, 3>, 8> kPalette{{
      {152, 164, 175},
      {156, 183, 208},
      {139, 150, 198},
      {142, 197, 203},
      {148, 191, 155},
      {199, 185, 162},
      {207, 164, 145},
      {199, 171, 202},
  }};
  // The remainder keeps the id's sign; negative ids share the first colour.
  const std::int32_t remainder = managerId % 8;
  // Id 11 leaves 3 and takes the fourth colour; id 16 leaves 0 and takes the first.
  const auto& c = kPalette[remainder < 0 ? 0 : static_cast<std::size_t>(remainder)];
  return platform::Color::rgb255(c[0], c[1], c[2]);
}

std::shared_ptr<platform::Image> MZColorManager::imageWithText(const std::string& text, platform::Size size,
                                                               std::int32_t managerId) {
  const double scale = platform::Screen::main().scale();
  auto image = std::make_shared<platform::Image>(pixels(size.width, scale), pixels(size.height, scale), scale);
  // A size without pixels answers the empty image, not null, before a canvas is opened on it.
  if (image->isEmpty()) return image;
  platform::Canvas canvas(*image);
  canvas.setShadow({1, 1}, 5, platform::Color::lightGray());
  canvas.fillRect(platform::Rect(0, 0, size.width, size.height), letterAvatarColor(managerId));
  // For a height of 40 the band starts at (40 - 18) / 2 - 3 = 8 and is 20 high.
  const platform::Rect band(0, (size.height - kLetterFontSize) / 2 - 3, size.width, kLetterFontSize + 2);
  canvas.drawText(text, band, platform::Font::system(kLetterFontSize), platform::Color::whiteColor(),
                  platform::TextAlignment::Center);
  return image;
}
