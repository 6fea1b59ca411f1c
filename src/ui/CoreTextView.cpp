/*
 * Lays text out in vertical columns and paints them from right to left. Most setters only mark the
 * layout stale; updateAttributedText then turns the text into glyphs with advance and kerning, and
 * caculateRealLine breaks them into columns and measures the block. draw runs a pending layout
 * first, places the block by the position flags and paints glyph by glyph. The measurements are
 * members shared by these steps, so the rectangles describe the last layout, not a pending one.
 */
#include "ui/CoreTextView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontMetrics.h"

using namespace platform;

namespace {

constexpr double kAscent = 1.0;
constexpr double kDescent = 0.25;
constexpr double kLeading = 0.0;
// Slack for comparing sums of doubles, so a column that fills its room exactly is not rejected
// over a rounding error.
constexpr double kEpsilon = 1e-9;

bool isCJK(char32_t c) { return FontMetrics::classify(c) == FontMetrics::CharClass::CJK; }

// UTF-16 units of a text, so positions mean what they mean to the text system.
std::u16string utf16(const std::string& text) {
  std::u16string out;
  for (char32_t c : FontMetrics::decode(text)) {
    // Beyond the basic plane a character takes two units: U+20000 becomes 0xD840 0xDC00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

void CoreTextView::setText(std::optional<std::string> text) {
  if (text == text_) return;
  text_ = std::move(text);
  markNeedsUpdate();
}

void CoreTextView::setFont(Font font) {
  font_ = std::move(font);
  markNeedsUpdate();
}

void CoreTextView::setTextColor(Color color) {
  textColor_ = color;
  markNeedsUpdate();
}

void CoreTextView::setLineSpace(double space) {
  if (space == lineSpace_) return;
  lineSpace_ = space;
  markNeedsUpdate();
}

void CoreTextView::setWordSpace(double space) {
  // Recorded before the early return, so that wordSpace() can tell a requested 0 from an unset
  // value and not answer the default.
  wordSpaceSetToZero_ = space == 0;
  if (space == wordSpace_) return;
  wordSpace_ = space;
  markNeedsUpdate();
}

void CoreTextView::setBaseLine(std::int32_t flags) {
  if (flags == baseLine_) return;
  baseLine_ = flags;
  // The flags only move the finished block, so a redraw is enough and the columns are kept.
  needsDisplay_ = true;
}

void CoreTextView::setNumberOfLines(std::int64_t lines) {
  if (lines < 0 || lines == numberOfLines_) return;
  numberOfLines_ = lines;
  markNeedsUpdate();
}

std::int64_t CoreTextView::numberOfLines() const {
  // With five real columns a stored 3 gives 3, while 0 or 8 gives 5. Before the first layout the
  // answer is 0.
  if (numberOfLines_ <= 0 || numberOfLines_ > realLines_) return realLines_;
  return numberOfLines_;
}

void CoreTextView::setNeedUpdateAttributedText(bool need) {
  needUpdate_ = need;
  // Clearing the flag cancels a pending layout but leaves a requested redraw standing.
  if (need) needsDisplay_ = true;
}

double CoreTextView::getTextWidth() {
  // Lays out on demand, unlike textHeight() and the other result getters, which return the last
  // pass as it stands.
  if (needUpdate_) updateAttributedText();
  return textWidth_;
}

// The index counts UTF-16 units, not bytes or characters, and one past the end answers false. The
// test is a plain range, so a full-width comma (U+FF0C) counts too.
bool CoreTextView::isChinese(const std::string& text, std::size_t index) {
  const auto units = utf16(text);
  if (index >= units.size()) return false;
  const char16_t u = units[index];
  // Three UTF-8 bytes: U+0800 to U+FFFF; a lone surrogate does not convert at all.
  return u >= 0x800 && !(u >= 0xD800 && u <= 0xDFFF);
}

Size CoreTextView::singleWordSize() const {
  const Size s = FontMetrics::size("文", font());
  return {std::ceil(s.width), std::ceil(s.height)};
}

// At the default 25 points a column is 31.25 wide.
double CoreTextView::columnWidth() const { return (kAscent + kDescent + kLeading) * font().pointSize; }

void CoreTextView::updateAttributedText() {
  needUpdate_ = false;
  glyphs_.clear();
  const Font f = font();
  const double space = wordSpace();
  if (text_) {
    // Kerning is chosen per UTF-16 unit; a character outside the basic plane takes its last unit's.
    for (char32_t c : FontMetrics::decode(*text_)) {
      const bool chinese = c >= 0x800 && c <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF);
      // A newline has no advance because breakIntoColumns takes it as a break and never stores it
      // in a column.
      glyphs_.push_back({c, c == U'\n' ? 0 : FontMetrics::advance(c, f), chinese ? space : 1});
    }
  }
  ++layoutCount_;
  caculateRealLine();
  needsDisplay_ = true;
}

// Fills columns greedily, word by word. With glyphs of advance 25 and kerning 2, a capacity of 100
// takes three (81), as a fourth would reach 108.
std::vector<CoreTextView::Column> CoreTextView::breakIntoColumns(double capacity) const {
  std::vector<Column> out;
  Column cur;
  auto push = [&] {
    out.push_back(std::move(cur));
    // Moving leaves the plain length number unchanged, so the column is replaced to start again
    // from zero.
    cur = Column();
  };
  auto add = [&](const Glyph& g) {
    cur.glyphs.push_back(g);
    cur.length += g.advance + g.kern;
  };
  const std::size_t n = glyphs_.size();
  std::size_t i = 0;
  while (i < n) {
    // Pushes even an empty column, so two newlines in a row leave a blank one. A newline at the
    // very end opens no further column.
    if (glyphs_[i].character == U'\n') {
      push();
      ++i;
      continue;
    }
    // A word: one CJK character, or a run of other characters up to a space; then its spaces.
    std::size_t j = i;
    // Breaking follows the font model's character class, whereas kerning follows the code range in
    // updateAttributedText. When a space stands first, the word is empty and only the spaces are
    // consumed.
    if (isCJK(glyphs_[i].character)) {
      j = i + 1;
    } else {
      while (j < n && glyphs_[j].character != U' ' && glyphs_[j].character != U'\n' && !isCJK(glyphs_[j].character)) ++j;
    }
    std::size_t k = j;
    while (k < n && glyphs_[k].character == U' ') ++k;
    double word = 0;
    for (std::size_t x = i; x < j; ++x) word += glyphs_[x].advance + glyphs_[x].kern;
    if (cur.length + word <= capacity + kEpsilon) {
      for (std::size_t x = i; x < j; ++x) add(glyphs_[x]);
    } else if (!cur.glyphs.empty()) {
      // The index stays put, so the same word is tried again in an empty column, where it either
      // fits or is split.
      push();
      continue;
    } else {
      // Alone too long for a column: the word breaks between characters.
      for (std::size_t x = i; x < j; ++x) {
        const double a = glyphs_[x].advance + glyphs_[x].kern;
        // An empty column takes a character of any size, so the split moves on even when the
        // capacity is smaller than one character.
        if (!cur.glyphs.empty() && cur.length + a > capacity + kEpsilon) push();
        add(glyphs_[x]);
      }
    }
    // Spaces that do not fit at a column's end take no room.
    for (std::size_t x = j; x < k; ++x) {
      if (cur.length + glyphs_[x].advance + glyphs_[x].kern <= capacity + kEpsilon) add(glyphs_[x]);
    }
    i = k;
  }
  if (!cur.glyphs.empty()) push();
  return out;
}

void CoreTextView::caculateRealLine() {
  const Rect b = bounds();
  auto all = breakIntoColumns(b.height());
  // Only the columns that fit across the view belong to the frame.
  const double step = columnWidth() + lineSpace() + kLeading;
  // The last column needs no line space after it. At 25 points and line space 15 the step is
  // 46.25, so a width of 100 takes two columns (77.5), as a third would need 123.75.
  std::size_t fit = 0;
  while (fit < all.size() && static_cast<double>(fit) * step + columnWidth() <= b.width() + kEpsilon) ++fit;
  all.resize(fit);
  columns_ = std::move(all);
  // Must be set before numberOfLines() is called below, which limits its answer to this count.
  realLines_ = static_cast<std::int64_t>(columns_.size());
  textWidth_ = 0;
  textHeight_ = 0;
  const double pt = font().pointSize;
  const auto counted = static_cast<std::size_t>(numberOfLines());
  // Only the counted columns shape the block: its height is the longest of them, and its width
  // includes a line space for each, so two columns of 31.25 with spacing 15 make 92.5.
  for (std::size_t c = 0; c < counted && c < columns_.size(); ++c) {
    textHeight_ = std::max(textHeight_, columns_[c].length);
    ascent_ = kAscent * pt;
    descent_ = kDescent * pt;
    leading_ = kLeading * pt;
    textWidth_ += ascent_ + descent_ + leading_ + lineSpace();
  }
}

Rect CoreTextView::createPathWithLines() const {
  const Rect b = bounds();
  const double X = b.x(), Y = b.y(), W = b.width(), H = b.height();
  const double TW = textWidth_, TH = textHeight_, LS = lineSpace(), LA = ascent_;
  const std::int32_t flags = baseLine();
  double x = X;
  double fromBottom = 0;
  // kCenter overrules the other flags. Otherwise a later test replaces an earlier one on the same
  // axis, so kBottom beats kTop, and an axis without a flag stays at the left or bottom edge.
  // Centring a 92.5 wide block in 200, with line space 15 and ascent 25, gives an offset of (200 -
  // 92.5 - 15 - 12.5) / 2 = 40.
  if (flags & kCenter) {
    x = X + (W - TW - LS - LA / 2) / 2;
    fromBottom = (H - TH) / 2;
  } else {
    if (flags & kTop) fromBottom = H - TH;
    if (flags & kBottom) fromBottom = 0;
    if (flags & kVerticalCenter) fromBottom = (H - TH) / 2;
    if (flags & kLeft) x = X - LA / 2 - LS;
    if (flags & kRight) x = X + W - TW;
    if (flags & kHorizontalCenter) x = X + (W - TW - LS - LA) / 2;
  }
  return Rect(x, Y + fromBottom, TW, TH);
}

// A block 30 high that starts 20 above the bottom of a view 100 high has its top edge at 50 here.
Rect CoreTextView::textRect() const {
  const Rect path = createPathWithLines();
  const Rect b = bounds();
  // Drawing coordinates run up from the bottom edge.
  return Rect(path.x(), b.y() + b.height() - (path.y() - b.y()) - path.height(), path.width(), path.height());
}

void CoreTextView::awakeFromNib() { markNeedsUpdate(); }

// A new size changes both how much fits in a column and how many columns fit across, so the old
// breaks cannot be kept.
void CoreTextView::layoutSubviews() { markNeedsUpdate(); }

void CoreTextView::draw(Canvas& canvas) const {
  View::draw(canvas);
  // The drawing pass runs a pending layout first, as the phone's view does.
  auto* self = const_cast<CoreTextView*>(this);
  if (needUpdate_) self->updateAttributedText();
  // Cleared after the layout, which sets it again, and before textRect(), which needs the fresh
  // measurements.
  self->needsDisplay_ = false;
  const Rect rect = textRect();
  const double lh = columnWidth();
  const double step = lh + lineSpace();
  const double pt = font().pointSize;
  const Color color = textColor();
  // Pictures people look at draw real glyphs, each in the box the model gives it along its column.
  const auto painter = Canvas::glyphPainter();
  const Font shownFont = font();
  // This walks all columns, not just the counted ones. The rectangle is only as wide as the
  // counted ones, so the break below is also what applies numberOfLines: the next column would
  // start left of the rectangle.
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const double right = rect.maxX() - static_cast<double>(c) * step;
    const double left = right - lh;
    // Columns that do not fit the rectangle are not drawn.
    if (left < rect.minX() - kEpsilon) break;
    double y = rect.y();
    for (const auto& g : columns_[c].glyphs) {
      // Spaces paint nothing but still move y on. Without a painter, or when it returns false, a
      // block three quarters of the point size wide stands in for the glyph, centred in its box.
      if (FontMetrics::classify(g.character) != FontMetrics::CharClass::Space &&
          !(painter && painter->paintGlyph(canvas, g.character, Rect(left, y, lh, g.advance), shownFont, color))) {
        canvas.fillRect(Rect(left + (lh - pt * 0.75) / 2, y + g.advance * 0.125, pt * 0.75, g.advance * 0.75), color);
      }
      y += g.advance + g.kern;
    }
  }
}
