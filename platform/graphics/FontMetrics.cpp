/*
 * Measures text without real glyphs: each character gets a fixed share of the font's point size
 * according to its class, and lines are broken from these widths. UTF-8 is decoded to code points,
 * wrapped and cut by the layout routine, then encoded again line by line. The size queries go
 * through that same routine, so measured sizes agree with the lines it returns. No state is kept
 * between calls.
 */
#include "platform/graphics/FontMetrics.h"

#include <cmath>
#include <limits>

#include <unicode/utf8.h>

namespace platform {
namespace {

// The ideographic space U+3000 falls in these ranges, so it counts as a full character and is not
// trimmed at a wrapped line's end. Halfwidth forms from U+FF61 to U+FFDF are left out and get the
// width of the class Other.
bool isCJK(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) ||
         (c >= 0x3100 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

// The two codes left out are the signs × and ÷, which sit among the accented letters and are taken
// up by the punctuation test.
bool isLatinLetter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool isPunctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E) || (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 ||
         (c >= 0x2000 && c <= 0x206F && c != 0x2003);
}

// Closing punctuation never starts a line: the break before it is no break, so the character
// before it goes down with it.
bool mayNotStartLine(char32_t c) {
  switch (c) {
    case U'\u3001': case U'\u3002': case U'\uFF0C': case U'\uFF0E': case U'\uFF1A': case U'\uFF1B':  // 、。，．：；
    case U'\uFF1F': case U'\uFF01': case U'\uFF09': case U'\uFF3D': case U'\uFF5D':                  // ？！）］｝
    case U'\u300D': case U'\u300F': case U'\u300B': case U'\u3009': case U'\u3011': case U'\u3015':  // 」』》〉】〕
    case U'\u2019': case U'\u201D': case U'\u2026':                                               // ’ ” …
    case U',': case U'.': case U';': case U':': case U'?': case U'!': case U')': case U']': case U'}':
      return true;
    default:
      return false;
  }
}

// `width` must stay the sum of the advances of `chars`; code that adds or removes a character
// adjusts both.
struct Line {
  std::vector<char32_t> chars;
  double width = 0;
};

std::string join(const std::vector<char32_t>& chars) {
  std::string out;
  for (char32_t c : chars) out += FontMetrics::encode(c);
  return out;
}

}  // namespace

FontMetrics::CharClass FontMetrics::classify(char32_t c) {
  if (c == U' ' || c == U'\t' || c == 0xA0) return CharClass::Space;
  if (c >= U'0' && c <= U'9') return CharClass::Digit;
  if (isLatinLetter(c)) return CharClass::Latin;
  if (isCJK(c)) return CharClass::CJK;
  if (isPunctuation(c)) return CharClass::Punctuation;
  return CharClass::Other;
}

// The exceptions change only the width, not the class: an em dash is as wide as a CJK character
// but still offers no line break after it.
double FontMetrics::advance(char32_t c, const Font& font) {
  // Punctuation whose glyphs are wider than the class's share: each gets the room its glyph
  // needs, so it never reaches into its neighbours.
  switch (c) {
    case U'%':
    case U'@':
    case U'&':
    case U'#':
    case U'\u203B':  // ※
      return kWideSymbol * font.pointSize;
    case U'$':
    case U'*':
    case U'+':
    case U'<':
    case U'=':
    case U'>':
    case U'?':
    case U'/':
    case U'\\':
    case U'^':
    case U'_':
    case U'~':
    case U'\u00D7':  // ×
    case U'\u00F7':  // ÷
    case U'\u2013':  // –
    case U'\u2018':  // ‘
    case U'\u2019':  // ’
    case U'\u201C':  // “
    case U'\u201D':  // ”
      return kDigit * font.pointSize;
    case U'\u2014':  // —
    case U'\u2026':  // …
      return kCJK * font.pointSize;
    default:
      break;
  }
  switch (classify(c)) {
    case CharClass::CJK: return kCJK * font.pointSize;
    case CharClass::Latin: return kLatin * font.pointSize;
    case CharClass::Digit: return kDigit * font.pointSize;
    case CharClass::Space: return kSpace * font.pointSize;
    case CharClass::Punctuation: return kPunctuation * font.pointSize;
    case CharClass::Other: return kOther * font.pointSize;
  }
  return 0;
}

// Each code point takes at least one byte, so reserving the byte count is enough for the whole
// result.
std::vector<char32_t> FontMetrics::decode(std::string_view utf8) {
  std::vector<char32_t> out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t i = 0;
  const auto n = static_cast<int32_t>(utf8.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    // A broken sequence counts as one replacement character rather than vanishing.
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

// Surrogates and values above U+10FFFF cannot be encoded and become the bytes of U+FFFD. The
// buffer has no terminator, hence the explicit length.
std::string FontMetrics::encode(char32_t c) {
  char buf[4];
  int32_t len = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buf), len, 4, static_cast<UChar32>(c), error);
  if (error) return "\xEF\xBF\xBD";
  return std::string(buf, static_cast<size_t>(len));
}

double FontMetrics::width(std::string_view utf8, const Font& font) { return size(utf8, font).width; }

// Zero for both limits means no wrapping and no cut, so only newlines separate lines, and the
// width is that of the widest one.
Size FontMetrics::size(std::string_view utf8, const Font& font) {
  auto l = layout(utf8, font, 0, 0);
  return l.size;
}

// Greedy wrapping: characters collect in `cur` until one no longer fits, then the line is split at
// the last break opportunity. A width of zero or less means unlimited. Empty text gives no lines
// and a zero size, while "a\n" gives two lines, the second empty.
FontMetrics::Layout FontMetrics::layout(std::string_view utf8, const Font& font, double maxWidth, int maxLines) {
  const double limit = maxWidth > 0 ? maxWidth : std::numeric_limits<double>::infinity();
  const auto chars = decode(utf8);
  std::vector<Line> lines;
  Line cur;
  // Position in `cur` just after the last break opportunity, and the width up to it.
  std::size_t breakAt = 0;
  double breakWidth = 0;
  // The opportunity before that one, for when a closing mark takes the last one away.
  std::size_t earlierBreakAt = 0;
  double earlierBreakWidth = 0;
  bool any = false;

  auto pushLine = [&](Line line, bool wrapped) {
    // Spaces at the end of a wrapped line take no room.
    while (wrapped && !line.chars.empty() && classify(line.chars.back()) == CharClass::Space) {
      line.width -= advance(line.chars.back(), font);
      line.chars.pop_back();
    }
    lines.push_back(std::move(line));
  };

  for (char32_t c : chars) {
    any = true;
    if (c == U'\n') {
      pushLine(std::move(cur), false);
      // Moving from `cur` leaves its `width` as it was, so it has to be reset explicitly.
      cur = Line{};
      breakAt = earlierBreakAt = 0;
      breakWidth = earlierBreakWidth = 0;
      continue;
    }
    if (c == U'\r') continue;
    const double a = advance(c, font);
    const bool space = classify(c) == CharClass::Space;
    const bool closing = mayNotStartLine(c);
    // With room for three CJK characters, "一二三。" has its last opportunity at 3, right before the
    // mark. Stepping back to 2 gives "一二" and "三。".
    if (closing && breakAt == cur.chars.size()) {
      breakAt = earlierBreakAt;
      breakWidth = earlierBreakWidth;
    }
    // A space never causes a wrap; it may hang past the limit, and is trimmed once the next
    // visible character wraps.
    if (!space && cur.width + a > limit && !cur.chars.empty()) {
      // "abcd." with room for four letters becomes "abc" and "d.". If the line holds just one
      // character there is nothing to leave behind, and the mark starts the next line after all.
      if (breakAt == 0 && closing && cur.chars.size() > 1) {
        // A line cut by characters gives its last one to the closing mark's line.
        breakAt = cur.chars.size() - 1;
        breakWidth = cur.width - advance(cur.chars.back(), font);
      }
      if (breakAt > 0) {
        Line head;
        head.chars.assign(cur.chars.begin(), cur.chars.begin() + static_cast<long>(breakAt));
        head.width = breakWidth;
        Line tail;
        tail.chars.assign(cur.chars.begin() + static_cast<long>(breakAt), cur.chars.end());
        tail.width = cur.width - breakWidth;
        pushLine(std::move(head), true);
        cur = std::move(tail);
      } else {
        pushLine(std::move(cur), true);
        cur = Line{};
      }
      breakAt = earlierBreakAt = 0;
      breakWidth = earlierBreakWidth = 0;
      // The rest of a word may itself still be too wide: cut it by characters.
      while (!cur.chars.empty() && cur.width + a > limit) {
        pushLine(std::move(cur), true);
        cur = Line{};
      }
    }
    cur.chars.push_back(c);
    cur.width += a;
    // Breaks lie only after a space or CJK character, so a Latin word stays joined to a CJK
    // character directly following it.
    if (space || classify(c) == CharClass::CJK) {
      earlierBreakAt = breakAt;
      earlierBreakWidth = breakWidth;
      breakAt = cur.chars.size();
      breakWidth = cur.width;
    }
  }
  if (any) pushLine(std::move(cur), false);

  Layout out;
  if (maxLines > 0 && static_cast<int>(lines.size()) > maxLines) {
    lines.resize(static_cast<std::size_t>(maxLines));
    out.truncated = true;
    Line& last = lines.back();
    const double ell = advance(U'\u2026', font);
    // If the ellipsis alone exceeds the limit, the line is emptied and holds just the ellipsis.
    while (!last.chars.empty() && last.width + ell > limit) {
      last.width -= advance(last.chars.back(), font);
      last.chars.pop_back();
    }
    last.chars.push_back(U'\u2026');
    last.width += ell;
  }
  double w = 0;
  for (auto& l : lines) {
    out.lines.push_back(join(l.chars));
    out.widths.push_back(l.width);
    w = std::max(w, l.width);
  }
  out.size = Size{w, static_cast<double>(lines.size()) * lineHeight(font)};
  return out;
}

Size FontMetrics::boundingSize(std::string_view utf8, const Font& font, Size box, int maxLines) {
  int lines = maxLines;
  if (box.height > 0 && std::isfinite(box.height)) {
    int fit = std::max(1, static_cast<int>(std::floor(box.height / lineHeight(font))));
    lines = lines > 0 ? std::min(lines, fit) : fit;
  }
  return layout(utf8, font, box.width, lines).size;
}

}  // namespace platform
