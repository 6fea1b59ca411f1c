#pragma once

#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/ui/TextRun.h"
#include "platform/ui/View.h"

namespace platform {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// A read-only text, plain or in attributed runs, measured with the font-metrics model.
class Label : public View {
 public:
  Label() { setUserInteractionEnabled(false); }
  explicit Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const AttributedText& attributedText() const { return runs_; }
  // Replaces the plain text with the runs' text.
  void setAttributedText(AttributedText runs);
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> c) { highlightedTextColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  // 0: as many lines as the text needs.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n) { lines_ = n < 0 ? 0 : n; }
  LineBreakMode lineBreakMode() const { return breakMode_; }
  void setLineBreakMode(LineBreakMode m) { breakMode_ = m; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }

  // Width limited by size.width when it is > 0; lines by numberOfLines.
  Size sizeThatFits(Size size) const override;
  void draw(Canvas& canvas) const override;
  std::string displayedText() const override { return text_; }

  // Runs for every label as it is about to enter or leave a superview, after the label's own
  // handling: how an extension of all labels (a style by tag) reaches them. Installed once per
  // process, like code loaded with a class, so it outlives the per-test reset.
  using MoveExtension = std::function<void(Label&)>;
  static void setMoveExtension(MoveExtension extension);
  static bool hasMoveExtension();

 protected:
  void willMoveToSuperview(View* newSuperview) override;

 private:
  std::string text_;
  AttributedText runs_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  std::optional<Color> highlightedTextColor_;
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  LineBreakMode breakMode_ = LineBreakMode::TruncateTail;
  bool enabled_ = true;
  bool highlighted_ = false;
};

}  // namespace platform
