#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform {

// The box a text layout keeps for a character drawn by its owner (a picture in the text) instead
// of a glyph: its advance, and its height above and below the baseline.
struct RunPlaceholder {
  double width = 0;
  double ascent = 0;
  double descent = 0;
  friend bool operator==(const RunPlaceholder&, const RunPlaceholder&) = default;
};

// A piece of attributed text; a missing font or colour takes the showing view's own. With a
// placeholder, each character of the run is laid out as that box; attributes are the owner's own
// named values (a picture's name), carried to the laid-out runs.
struct TextRun {
  std::string text;
  std::optional<Font> font{};
  std::optional<Color> color{};
  std::optional<RunPlaceholder> placeholder{};
  std::map<std::string, std::string> attributes{};
  bool underline = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

using AttributedText = std::vector<TextRun>;

inline std::string plainText(const AttributedText& runs) {
  std::string out;
  for (const auto& r : runs) out += r.text;
  return out;
}

}  // namespace platform
