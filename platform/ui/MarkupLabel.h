#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/PageContent.h"

namespace platform {

class TapGestureRecognizer;

// The look and the tap of the text a markup tag names.
struct MarkupStyle {
  std::optional<Font> font;
  std::optional<Color> color;
  // Another style whose look this one takes for what it leaves unset ("help" drawn as "link").
  std::optional<std::string> drawnAs;
  // Makes the tagged text tappable; receives that text.
  std::function<void(const std::string& text)> tap;
};

// A multi-line text whose parts are styled by name: "plain <link>tagged</link> plain". Text outside
// any tag takes the style "body"; tags nest, the inner one deciding. A tag that is not closed runs to
// the end; a closing tag that closes nothing, or anything else that is no tag, stays as text, so no
// character of the markup is ever dropped. Lines wrap at any character within the label's width, on
// the fixed font metrics. Tappable parts answer a tap at their place and are offered as the text's
// links.
class MarkupLabel : public Label, public PageContent {
 public:
  static constexpr const char* kBodyStyle = "body";

  struct Segment {
    std::string text;
    std::string style;  // the innermost tag around it, or "body"
  };
  // One character as laid out: its place in the label and its segment.
  struct Glyph {
    Rect frame;
    std::size_t segment = 0;
  };

  MarkupLabel();
  explicit MarkupLabel(Rect frame);

  void setStyles(std::map<std::string, MarkupStyle> styles);
  const std::map<std::string, MarkupStyle>& styles() const { return styles_; }
  void setMarkup(std::string markup);
  const std::string& markup() const { return markup_; }
  const std::vector<Segment>& segments() const { return segments_; }
  static std::vector<Segment> parse(const std::string& markup);

  // The look a style resolves to (following "drawnAs", then the label's own font and colour).
  Font fontFor(const std::string& style) const;
  Color colorFor(const std::string& style) const;
  bool isTappable(const std::string& style) const;
  // The characters laid out in a width (0: one line).
  std::vector<Glyph> layoutIn(double width) const;
  // The same, each line placed across the width as the label's alignment puts it (centred,
  // at the right); what is drawn and what a tap meets.
  std::vector<Glyph> placedIn(double width) const;
  // Runs the tap of the part at a point of the label; false when no tappable part lies there.
  bool tapAt(Point point);

  Size sizeThatFits(Size size) const override;
  void draw(Canvas& canvas) const override;

  std::string pageTitle() const override { return ""; }
  std::string pageText() const override { return text(); }
  std::vector<std::string> pageLinks() const override;
  bool followPageLink(std::size_t index) override;

 private:
  void restyle();
  const MarkupStyle* styleNamed(const std::string& name) const;

  std::string markup_;
  std::vector<Segment> segments_;
  std::map<std::string, MarkupStyle> styles_;
  std::shared_ptr<TapGestureRecognizer> tap_;
};

}  // namespace platform
