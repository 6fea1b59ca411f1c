/*
 * Measures and draws a label's text by one of two paths: attributed runs on a single line when
 * there are any, else plain text laid out by FontMetrics. The setters keep text_ in step with the
 * runs, and draw places the text by the same measurements that sizeThatFits reports.
 */
#include "platform/ui/Label.h"

#include <algorithm>

#include "platform/foundation/Hook.h"
#include "platform/graphics/FontMetrics.h"

namespace platform {
namespace {
// Built on the first call, so an extension may be installed while other static objects are still
// being constructed.
Label::MoveExtension& moveExtension() {
  static Label::MoveExtension extension;
  return extension;
}
const HookDeclaration moveExtensionHook("label extension", [] { return Label::hasMoveExtension(); });

}  // namespace

void Label::setMoveExtension(MoveExtension extension) { moveExtension() = std::move(extension); }
bool Label::hasMoveExtension() { return static_cast<bool>(moveExtension()); }

void Label::willMoveToSuperview(View* newSuperview) {
  View::willMoveToSuperview(newSuperview);
  if (moveExtension()) moveExtension()(*this);
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  // Leftover runs would win over the new text in sizeThatFits and draw.
  runs_.clear();
}

void Label::setAttributedText(AttributedText runs) {
  // Read before the runs are moved from below.
  text_ = plainText(runs);
  runs_ = std::move(runs);
}

Size Label::sizeThatFits(Size size) const {
  if (!runs_.empty()) {
    // Runs are measured on one line, each with its own font.
    double w = 0, h = 0;
    for (const auto& r : runs_) {
      const Font& f = r.font ? *r.font : font_;
      w += FontMetrics::width(r.text, f);
      h = std::max(h, FontMetrics::lineHeight(f));
    }
    return {size.width > 0 ? std::min(w, size.width) : w, h};
  }
  if (text_.empty()) return {0, 0};
  return FontMetrics::layout(text_, font_, size.width, lines_).size;
}

void Label::draw(Canvas& canvas) const {
  const Rect b = bounds();
  const Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
  if (!runs_.empty()) {
    // A width of 0 asks for the natural width. Centred runs 120 wide in a label of 100 start 10 to
    // its left and overhang both sides equally.
    const Size s = sizeThatFits({0, 0});
    double x = b.x();
    if (alignment_ == TextAlignment::Center) x += (b.width() - s.width) * 0.5;
    if (alignment_ == TextAlignment::Right) x += b.width() - s.width;
    const double y = b.y() + (b.height() - s.height) * 0.5;
    for (const auto& r : runs_) {
      const Font& f = r.font ? *r.font : font_;
      const double w = FontMetrics::width(r.text, f);
      // The extra point gives the run some slack; x advances by w alone, so neighbouring runs
      // still abut.
      canvas.drawText(r.text, Rect(x, y, w + 1, s.height), f, r.color ? *r.color : color);
      x += w;
    }
    return;
  }
  if (text_.empty()) return;
  const auto layout = FontMetrics::layout(text_, font_, b.width(), lines_);
  // Text sits in the vertical middle of the label.
  const double y = b.y() + (b.height() - layout.size.height) * 0.5;
  canvas.drawText(text_, Rect(b.x(), y, b.width(), layout.size.height), font_, color, alignment_, lines_);
}

}  // namespace platform
