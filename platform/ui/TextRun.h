#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform {

// A piece of attributed text; a missing font or colour takes the showing view's own.
struct TextRun {
  std::string text;
  std::optional<Font> font;
  std::optional<Color> color;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

using AttributedText = std::vector<TextRun>;

inline std::string plainText(const AttributedText& runs) {
  std::string out;
  for (const auto& r : runs) out += r.text;
  return out;
}

}  // namespace platform
