/*
 * Turns tagged text into styled segments, lays these out character by character, then draws them
 * and answers taps from that layout. setMarkup parses into segments_, and setMarkup and setStyles
 * both end in restyle, which refreshes the plain text and the tap handling. Fonts, colours and
 * taps are looked up by style name at each use, so markup and styles may be set in either order.
 * Glyphs refer to segments by index and hold for the current segments_ only.
 */
#include "platform/ui/MarkupLabel.h"

#include <algorithm>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace platform {

namespace {

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A tag starting at `at`: its name, whether it closes, and the length it takes.
struct Tag {
  std::string name;
  bool closing = false;
  std::size_t length = 0;
};

// Requires `at` to lie within the text. An empty name, a character outside the name set or a
// missing '>' gives nothing, so "a < b" and "<>" stay text.
std::optional<Tag> tagAt(const std::string& text, std::size_t at) {
  if (text[at] != '<') return std::nullopt;
  Tag tag;
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const std::size_t start = i;
  while (i < text.size() && isNameCharacter(text[i])) ++i;
  if (i == start || i >= text.size() || text[i] != '>') return std::nullopt;
  tag.name = text.substr(start, i - start);
  // Counts both brackets: "<link>" at 4 has its '>' at 9, which gives 9 + 1 - 4 = 6.
  tag.length = i + 1 - at;
  return tag;
}

}  // namespace

MarkupLabel::MarkupLabel() { setNumberOfLines(0); }
MarkupLabel::MarkupLabel(Rect frame) : Label(frame) { setNumberOfLines(0); }

// Keeps a stack of open tags whose top styles the next character. "a <b>c</b> d" gives "a " in
// body, "c" in b and " d" in body.
std::vector<MarkupLabel::Segment> MarkupLabel::parse(const std::string& markup) {
  std::vector<Segment> out;
  std::vector<std::string> open;
  const auto append = [&](const std::string& text) {
    const std::string style = open.empty() ? kBodyStyle : open.back();
    // Text arrives a byte at a time; joining equal neighbours makes whole segments of it and keeps
    // the bytes of a multi-byte character together.
    if (!out.empty() && out.back().style == style) {
      out.back().text += text;
    } else {
      out.push_back({text, style});
    }
  };
  for (std::size_t i = 0; i < markup.size();) {
    if (auto tag = tagAt(markup, i)) {
      if (!tag->closing) {
        open.push_back(tag->name);
        i += tag->length;
        continue;
      }
      // Only the innermost open tag can be closed. Any other closing tag falls through to append,
      // which takes its '<' as text, and the scan goes on right behind it.
      if (!open.empty() && open.back() == tag->name) {
        open.pop_back();
        i += tag->length;
        continue;
      }
    }
    append(std::string(1, markup[i]));
    ++i;
  }
  return out;
}

void MarkupLabel::setStyles(std::map<std::string, MarkupStyle> styles) {
  styles_ = std::move(styles);
  restyle();
}

void MarkupLabel::setMarkup(std::string markup) {
  markup_ = std::move(markup);
  segments_ = parse(markup_);
  restyle();
}

// Runs after each change of segments or styles. The recogniser is made once, when a tappable part
// first appears, and stays; later calls only switch interaction on or off.
void MarkupLabel::restyle() {
  std::string plain;
  bool tappable = false;
  for (const auto& s : segments_) {
    plain += s.text;
    tappable = tappable || isTappable(s.style);
  }
  Label::setText(std::move(plain));
  setUserInteractionEnabled(tappable);
  if (!tappable || tap_) return;
  // The label may not be owned yet (a member being built): it then takes taps once styled again.
  std::weak_ptr<View> weak = weak_from_this();
  if (weak.expired()) return;
  tap_ = std::make_shared<TapGestureRecognizer>();
  // The label owns the recogniser, which owns this action, so a strong pointer here would be a
  // cycle that keeps the label alive.
  tap_->addAction([weak](GestureRecognizer& recognizer) {
    if (auto self = std::static_pointer_cast<MarkupLabel>(weak.lock())) self->tapAt(recognizer.locationInView(self.get()));
  });
  addGestureRecognizer(tap_);
}

const MarkupStyle* MarkupLabel::styleNamed(const std::string& name) const {
  auto found = styles_.find(name);
  return found == styles_.end() ? nullptr : &found->second;
}

// Takes the nearest font along the drawnAs chain, then body's, then the label's own. With "help"
// drawn as "link" and only "link" having a font, "help" gets that one. The second call is made
// with body and so cannot recurse again.
Font MarkupLabel::fontFor(const std::string& style) const {
  // A chain of looks, cut short where it would go round.
  std::vector<std::string> seen;
  for (const MarkupStyle* s = styleNamed(style); s && seen.size() < styles_.size(); ) {
    if (s->font) return *s->font;
    if (!s->drawnAs || std::find(seen.begin(), seen.end(), *s->drawnAs) != seen.end()) break;
    seen.push_back(*s->drawnAs);
    s = styleNamed(*s->drawnAs);
  }
  if (style != kBodyStyle) return fontFor(kBodyStyle);
  return font();
}

// Resolved apart from the font, so a style may take its colour and its font from different links
// of the chain.
Color MarkupLabel::colorFor(const std::string& style) const {
  std::vector<std::string> seen;
  for (const MarkupStyle* s = styleNamed(style); s && seen.size() < styles_.size(); ) {
    if (s->color) return *s->color;
    if (!s->drawnAs || std::find(seen.begin(), seen.end(), *s->drawnAs) != seen.end()) break;
    seen.push_back(*s->drawnAs);
    s = styleNamed(*s->drawnAs);
  }
  if (style != kBodyStyle) return colorFor(kBodyStyle);
  return textColor();
}

bool MarkupLabel::isTappable(const std::string& style) const {
  const MarkupStyle* s = styleNamed(style);
  return s && static_cast<bool>(s->tap);
}

std::vector<MarkupLabel::Glyph> MarkupLabel::layoutIn(double width) const {
  std::vector<Glyph> out;
  // All lines share the height of the tallest font in use, body's included even when no text has
  // that style.
  double lineHeight = FontMetrics::lineHeight(fontFor(kBodyStyle));
  for (const auto& s : segments_) lineHeight = std::max(lineHeight, FontMetrics::lineHeight(fontFor(s.style)));
  double x = 0, y = 0;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const Font font = fontFor(segments_[i].style);
    for (char32_t c : FontMetrics::decode(segments_[i].text)) {
      if (c == U'\n') {
        x = 0;
        y += lineHeight;
        continue;
      }
      const double advance = FontMetrics::advance(c, font);
      // With width 25 and advances of 10, the third character would reach 30 and wraps. The x > 0
      // test keeps a character wider than the label on the line it starts, rather than leaving an
      // empty line before it.
      if (width > 0 && x > 0 && x + advance > width) {
        x = 0;
        y += lineHeight;
      }
      out.push_back({Rect(x, y, advance, lineHeight), i});
      x += advance;
    }
  }
  return out;
}

std::vector<MarkupLabel::Glyph> MarkupLabel::placedIn(double width) const {
  auto glyphs = layoutIn(width);
  const auto alignment = textAlignment();
  if (width <= 0 || (alignment != TextAlignment::Center && alignment != TextAlignment::Right)) return glyphs;
  for (std::size_t first = 0; first < glyphs.size();) {
    std::size_t end = first;
    while (end < glyphs.size() && glyphs[end].frame.y() == glyphs[first].frame.y()) ++end;
    const double used = glyphs[end - 1].frame.maxX();
    const double shift = (width - used) * (alignment == TextAlignment::Center ? 0.5 : 1.0);
    for (std::size_t i = first; i < end; ++i) glyphs[i].frame = glyphs[i].frame.offsetBy(shift, 0);
    first = end;
  }
  return glyphs;
}

// Measures the unshifted layout, since alignment offsets would count as width. The height passed
// in is not read, and a width of 0 breaks lines only at newlines.
Size MarkupLabel::sizeThatFits(Size size) const {
  double w = 0, h = 0;
  for (const auto& g : layoutIn(size.width)) {
    w = std::max(w, g.frame.x() + g.frame.width());
    h = std::max(h, g.frame.y() + g.frame.height());
  }
  return {w, h};
}

void MarkupLabel::draw(Canvas& canvas) const {
  const Rect b = bounds();
  const auto glyphs = placedIn(b.width());
  // Centres the block of lines vertically in the bounds.
  const double top = b.y() + (b.height() - sizeThatFits({b.width(), 0}).height) * 0.5;
  std::size_t segment = 0;
  std::vector<char32_t> characters;
  std::size_t next = 0;
  for (const auto& g : glyphs) {
    if (g.segment != segment || characters.empty()) {
      segment = g.segment;
      characters.clear();
      for (char32_t c : FontMetrics::decode(segments_[segment].text)) {
        // layoutIn makes no glyph for a newline, so newlines are left out here too; otherwise the
        // n-th character would no longer belong to the segment's n-th glyph.
        if (c != U'\n') characters.push_back(c);
      }
      next = 0;
    }
    if (next >= characters.size()) continue;
    const std::string style = segments_[segment].style;
    canvas.drawText(FontMetrics::encode(characters[next++]),
                    Rect(b.x() + g.frame.x(), top + g.frame.y(), g.frame.width() + 1, g.frame.height()), fontFor(style),
                    colorFor(style));
  }
}

// Looks through the glyphs as placedIn puts them, so aligned text is met where it is shown. The
// first glyph under the point decides, and one without a tap gives false.
bool MarkupLabel::tapAt(Point point) {
  const Rect b = bounds();
  const double top = (b.height() - sizeThatFits({b.width(), 0}).height) * 0.5;
  for (const auto& g : placedIn(b.width())) {
    const Rect frame(g.frame.x(), top + g.frame.y(), g.frame.width(), g.frame.height());
    if (!frame.contains(point)) continue;
    const Segment& segment = segments_[g.segment];
    const MarkupStyle* style = styleNamed(segment.style);
    if (!style || !style->tap) return false;
    auto tap = style->tap;  // the tap may restyle the label
    tap(segment.text);
    return true;
  }
  return false;
}

std::vector<std::string> MarkupLabel::pageLinks() const {
  std::vector<std::string> out;
  for (const auto& s : segments_) {
    if (isTappable(s.style)) out.push_back(s.text);
  }
  return out;
}

// The index counts tappable segments only, in the order pageLinks lists them. Index 1 drops to 0
// at the first such segment and matches the second; an index past the last gives false.
bool MarkupLabel::followPageLink(std::size_t index) {
  for (const auto& s : segments_) {
    if (!isTappable(s.style)) continue;
    if (index-- == 0) {
      // Copied out of styles_, because the tap may replace the styles while it runs.
      auto tap = styleNamed(s.style)->tap;
      tap(s.text);
      return true;
    }
  }
  return false;
}

}  // namespace platform
