/*
 * Breaks attributed text into positioned lines, then answers caret questions about them. layout
 * first flattens the runs into one list of measured characters, next cuts that list into spans
 * that fit the box width, and last turns each span into a line of glyph runs. caretOffset and
 * indexNearest walk the same character list, so they expect a line from this very frame.
 */
#include "platform/ui/TextFrame.h"

#include <algorithm>

#include "platform/graphics/FontMetrics.h"

namespace platform {

namespace {

bool isCJK(char32_t c) { return FontMetrics::classify(c) == FontMetrics::CharClass::CJK; }
bool isSpace(char32_t c) { return FontMetrics::classify(c) == FontMetrics::CharClass::Space; }

}  // namespace

TextFrame TextFrame::layout(const AttributedText& text, const Font& font, Size box) {
  TextFrame frame;
  frame.text_ = text;
  frame.box_ = box;
  std::size_t index = 0;
  for (std::size_t r = 0; r < text.size(); ++r) {
    const auto& run = text[r];
    const Font& f = run.font ? *run.font : font;
    for (char32_t c : FontMetrics::decode(run.text)) {
      Char ch;
      ch.index = index;
      // Indexes count UTF-16 units, and a character above U+FFFF takes two.
      ch.units = c > 0xFFFF ? 2 : 1;
      ch.run = r;
      ch.c = c;
      if (run.placeholder) {
        ch.advance = run.placeholder->width;
        ch.ascent = run.placeholder->ascent;
        ch.descent = run.placeholder->descent;
      } else {
        ch.advance = c == U'\n' ? 0 : FontMetrics::advance(c, f);
        ch.ascent = ascent(f);
        ch.descent = descent(f);
      }
      index += ch.units;
      frame.chars_.push_back(ch);
    }
  }
  frame.length_ = index;

  const auto& chars = frame.chars_;
  const double maxWidth = box.width;
  auto isBox = [&](std::size_t i) { return text[chars[i].run].placeholder.has_value(); };
  // Whether a line may end after character i (before i + 1).
  auto breakAfter = [&](std::size_t i) {
    if (i + 1 >= chars.size()) return true;
    // Among several spaces only the last allows a break, so they all stay on the earlier line.
    if (isSpace(chars[i].c) && !isSpace(chars[i + 1].c)) return true;
    return isCJK(chars[i].c) || isCJK(chars[i + 1].c) || isBox(i) || isBox(i + 1);
  };
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // [first, end) per line
  std::size_t start = 0;
  // Empty text gives no lines, and a '\n' at the very end opens no further one.
  while (start < chars.size()) {
    double width = 0;
    std::size_t i = start;
    std::optional<std::size_t> lastBreak;  // the end of the line when it breaks there
    std::size_t end = chars.size();
    for (; i < chars.size(); ++i) {
      if (chars[i].c == U'\n') {
        end = i + 1;
        break;
      }
      const bool fits = width + chars[i].advance <= maxWidth || isSpace(chars[i].c);
      // The first character is taken even when it is too wide, so each line moves on by at least
      // one and the loop ends.
      if (!fits && i > start) {
        // With a width of 50 and advances of 10, "abc defg" overflows at 'e' and goes back to the
        // break after the space; "abcdefg" has no break and is cut before 'f'.
        end = lastBreak.value_or(i);
        break;
      }
      width += chars[i].advance;
      if (breakAfter(i)) lastBreak = i + 1;
    }
    if (i == chars.size()) end = chars.size();
    spans.emplace_back(start, end);
    start = end;
  }

  // With a box 100 high and a 16-point font (ascent 16, descent 4), the baselines are 84, 64 and
  // so on; lines past the bottom are kept, with negative positions.
  double y = box.height;
  for (const auto& [first, end] : spans) {
    Line line;
    line.location = chars[first].index;
    line.length = (end < chars.size() ? chars[end].index : frame.length_) - line.location;
    double x = 0;
    for (std::size_t i = first; i < end; ++i) {
      line.ascent = std::max(line.ascent, chars[i].ascent);
      line.descent = std::max(line.descent, chars[i].descent);
      // The '\n' has already given its height, so an empty line keeps its font's height but has no
      // glyph runs.
      if (chars[i].c == U'\n') continue;
      // Each placeholder character gets a glyph run of its own, even beside others of the same
      // text run.
      const bool split = line.runs.empty() || line.runs.back().runIndex != chars[i].run || isBox(i);
      if (split) {
        GlyphRun g;
        g.location = chars[i].index;
        g.runIndex = chars[i].run;
        g.x = x;
        g.placeholder = text[chars[i].run].placeholder;
        g.attributes = text[chars[i].run].attributes;
        line.runs.push_back(std::move(g));
      }
      auto& g = line.runs.back();
      g.length += chars[i].units;
      g.width += chars[i].advance;
      x += chars[i].advance;
    }
    line.width = x;
    y -= line.ascent;
    line.origin = {0, y};
    y -= line.descent;
    frame.lines_.push_back(std::move(line));
    frame.lineFirstChar_.push_back(first);
  }
  return frame;
}

double TextFrame::caretOffset(const Line& line, std::size_t index) const {
  double x = 0;
  for (const auto& ch : chars_) {
    if (ch.index < line.location) continue;
    // An index past the line gives the line's full width, and one before it gives 0.
    if (ch.index >= index || ch.index >= line.location + line.length) break;
    x += ch.advance;
  }
  return x;
}

std::size_t TextFrame::indexNearest(const Line& line, double x) const {
  double left = 0;
  std::size_t end = line.location;
  for (const auto& ch : chars_) {
    if (ch.index < line.location) continue;
    if (ch.index >= line.location + line.length || ch.c == U'\n') break;
    // With two characters 10 wide, x = 4 answers the first and x = 6, past its middle at 5, the
    // second.
    if (x < left + ch.advance / 2) return ch.index;
    left += ch.advance;
    // The end stays before a closing '\n', and for an empty line it is the line's own location.
    end = ch.index + ch.units;
  }
  return end;
}

}  // namespace platform
