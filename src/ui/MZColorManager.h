#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Colours from the server's colour texts and the small images that are drawn rather than shipped:
// one-colour backgrounds, the placeholder avatar and picture, and the letter avatar of a chat admin.
class MZColorManager {
 public:
  static constexpr const char* kDefaultAvatarName = "unfile.png";
  static constexpr const char* kDefaultImageName = "default_image.png";
  static constexpr double kLetterFontSize = 18;

  // "#RRGGBB"; any text that is not exactly 7 characters long is opaque white.
  static platform::Color getColorFromColorString(std::string_view text);
  // 1 x 1 point at scale 1; callers stretch it.
  static std::shared_ptr<platform::Image> imageWithColor(platform::Color color);
  // Loaded once and shared by every cell; null (and logged) while the bundle lacks the picture.
  static std::shared_ptr<platform::Image> imageForDefaultAvatar();
  static std::shared_ptr<platform::Image> imageForDefaultImage();
  // The admin's initial in white on the palette colour of the manager id, at the screen's scale.
  static std::shared_ptr<platform::Image> imageWithText(const std::string& text, platform::Size size,
                                                        std::int32_t managerId);
  static platform::Color letterAvatarColor(std::int32_t managerId);
  // Words of a colour someone chose, drawn on a known ground: the colour itself, unless it is lost
  // there (contrast below kLegibleWords); then the dark grey or the white, whichever stands out.
  static constexpr double kLegibleWords = 2.0;
  static platform::Color legibleOn(platform::Color words, platform::Color ground);
};
