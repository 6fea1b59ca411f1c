#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/FontMetrics.h"

namespace platform {

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(kEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  Control::resignFirstResponder();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(kEditingDidEnd);
  return true;
}

bool TextField::change(TextRange range, const std::string& replacement) {
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return false;
  text_ = TextInput::replace(text_, range, replacement);
  sendActions(kEditingChanged);
  NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
  return true;
}

bool TextField::insertText(const std::string& text) {
  return change({TextInput::utf16Length(text_), 0}, text);
}

bool TextField::deleteBackward() {
  if (text_.empty()) return false;
  const auto all = TextInput::utf16Length(text_);
  const auto rest = TextInput::utf16Length(TextInput::dropLast(text_));
  return change({rest, all - rest}, "");
}

bool TextField::clear() {
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text_.clear();
  sendActions(kEditingChanged);
  NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
  return true;
}

bool TextField::pressReturn() {
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return false;
  sendActions(kEditingDidEndOnExit);
  return true;
}

std::string TextField::displayedText() const {
  if (text_.empty()) return placeholder_;
  if (!secure_) return text_;
  std::string dots;
  for (std::size_t i = 0; i < TextInput::utf16Length(text_); ++i) dots += "\xE2\x80\xA2";
  return dots;
}

void TextField::draw(Canvas& canvas) const {
  const Rect b = bounds();
  if (borderStyle_ == TextBorderStyle::Line || borderStyle_ == TextBorderStyle::Bezel) {
    canvas.strokeRoundedRect(Rect(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1), 0, 1, Color::black());
  } else if (borderStyle_ == TextBorderStyle::RoundedRect) {
    canvas.strokeRoundedRect(Rect(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1), 5, 1, Color::white(0.8));
  }
  const bool showingPlaceholder = text_.empty();
  const std::string shown = displayedText();
  const double lh = FontMetrics::lineHeight(font_);
  const Color color = showingPlaceholder ? Color::white(0.7) : textColor_;
  // The side views shown take their widths from where the text goes, as the phone's field does; a
  // rounded field keeps its words off its frame where no side view stands.
  auto shownWidth = [this](const std::shared_ptr<View>& side, ViewMode mode) {
    const bool shown = side && (mode == ViewMode::Always || (mode == ViewMode::WhileEditing && isFirstResponder()) ||
                                (mode == ViewMode::UnlessEditing && !isFirstResponder()));
    return shown ? side->frame().width() : 0.0;
  };
  const double inset = borderStyle_ == TextBorderStyle::RoundedRect ? kRoundedTextInset : 0;
  const double leftSide = shownWidth(leftView_, leftMode_);
  const double rightSide = shownWidth(rightView_, rightMode_);
  const double left = leftSide > 0 ? leftSide : inset;
  const double right = rightSide > 0 ? rightSide : inset;
  const double width = std::max(0.0, b.width() - left - right);
  canvas.drawText(shown, Rect(b.x() + left, b.y() + (b.height() - lh) * 0.5, width, lh), font_, color, alignment_, 1);
}

}  // namespace platform
