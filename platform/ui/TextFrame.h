#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/TextRun.h"

namespace platform {

// Attributed text laid out in lines inside a box, on the fixed font-metrics model, for views that
// draw text themselves and map touches to characters. Positions are UTF-16 indexes into the
// text's runs put together. The box has its origin at the bottom and y growing upwards: line
// origins are baselines, the first line's at the box height less its ascent.
//
// A font's ascent is its point size and its descent a quarter of it (together the model's line
// height); a placeholder brings its own. A line is as high as its highest ascent plus its deepest
// descent, and lines follow each other without a gap. Lines break at '\n', after spaces, before
// and after CJK characters and placeholders, and inside a word only when the word alone does not
// fit; a space at the end of a line stays on it even past the width.
class TextFrame {
 public:
  // Characters of one run of the text that share a line.
  struct GlyphRun {
    std::size_t location = 0;  // UTF-16
    std::size_t length = 0;
    std::size_t runIndex = 0;  // into the laid-out text
    double x = 0;              // the offset of its first character in the line
    double width = 0;
    std::optional<RunPlaceholder> placeholder;
    std::map<std::string, std::string> attributes;
  };

  struct Line {
    std::size_t location = 0;  // UTF-16, the '\n' that ends it included
    std::size_t length = 0;
    Point origin;  // the baseline's left end, in box coordinates (y up)
    double ascent = 0;
    double descent = 0;
    double width = 0;  // the sum of its glyph runs
    std::vector<GlyphRun> runs;
  };

  static double ascent(const Font& font) { return font.pointSize; }
  static double descent(const Font& font) { return font.pointSize / 4; }

  // `font` is the font of runs that carry none.
  static TextFrame layout(const AttributedText& text, const Font& font, Size box);

  Size box() const { return box_; }
  const std::vector<Line>& lines() const { return lines_; }
  const AttributedText& text() const { return text_; }
  // The number of UTF-16 units of the whole text.
  std::size_t length() const { return length_; }

  // The x offset, from the line's origin, of the caret before `index` (clamped to the line).
  double caretOffset(const Line& line, std::size_t index) const;
  // The index of the caret position of the line nearest `x` (from the line's origin): a character
  // is left for the caret after it once `x` passes its middle.
  std::size_t indexNearest(const Line& line, double x) const;

 private:
  struct Char {
    std::size_t index = 0;  // UTF-16
    std::size_t units = 1;
    std::size_t run = 0;
    char32_t c = 0;
    double advance = 0;
    double ascent = 0;
    double descent = 0;
  };
  AttributedText text_;
  Size box_;
  std::size_t length_ = 0;
  std::vector<Char> chars_;
  std::vector<Line> lines_;
  std::vector<std::size_t> lineFirstChar_;  // per line, into chars_
};

}  // namespace platform
