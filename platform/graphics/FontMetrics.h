#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace platform {

// The fixed text-measuring model that stands in for real font files, so that every layout rule
// that measures text gives the same numbers on every machine:
//   advance = factor(class) x point size, with the factors
//     CJK ideographs, kana, Hangul, full-width forms and CJK punctuation  1
//     Latin letters (ASCII and accented)                                   1/2
//     decimal digits                                                       9/16
//     space                                                                1/4
//     ASCII and general punctuation and symbols                            5/16
//       but the symbols the Chinese font draws wider than that:
//       % @ & # ※                                                          13/16
//       $ * + < = > ? / \ ^ _ ~ × ÷ –                                      9/16 (a digit)
//       the dash — and the ellipsis …                                      1
//     anything else (emoji, other scripts)                                 1
//   line height = 5/4 x point size; a text of n lines is n line heights high.
// The factors are binary fractions so sums of advances are exact in double precision.
// Every font (name, weight) shares the model; only the point size matters.
class FontMetrics {
 public:
  enum class CharClass { CJK, Latin, Digit, Space, Punctuation, Other };

  static constexpr double kCJK = 1.0;
  static constexpr double kLatin = 0.5;
  static constexpr double kDigit = 0.5625;
  static constexpr double kSpace = 0.25;
  static constexpr double kPunctuation = 0.3125;
  static constexpr double kOther = 1.0;
  static constexpr double kWideSymbol = 0.8125;
  static constexpr double kLineHeight = 1.25;

  static CharClass classify(char32_t c);
  static double advance(char32_t c, const Font& font);
  static double lineHeight(const Font& font) { return font.pointSize * kLineHeight; }
  // Width of the widest line; lines are split at '\n' only.
  static double width(std::string_view utf8, const Font& font);
  static Size size(std::string_view utf8, const Font& font);

  struct Layout {
    std::vector<std::string> lines;
    std::vector<double> widths;
    Size size;
    bool truncated = false;
  };
  // Lays text out in lines no wider than maxWidth (<= 0: no limit), breaking after spaces and
  // between CJK characters, and inside a word only when the word alone is too wide. maxLines 0
  // means no limit; a cut text ends its last line with "…".
  static Layout layout(std::string_view utf8, const Font& font, double maxWidth, int maxLines = 0);
  // The size text needs inside a box; a box height > 0 limits the lines to those that fit
  // (at least one), as a bounding-rect measurement that truncates the last visible line does.
  static Size boundingSize(std::string_view utf8, const Font& font, Size box, int maxLines = 0);

  static std::vector<char32_t> decode(std::string_view utf8);
  static std::string encode(char32_t c);
};

}  // namespace platform
