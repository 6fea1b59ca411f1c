/*
 * Runs the editing, side-view layout and drawing of a one-line field. Keystrokes pass from
 * insertText or deleteBackward into change, which asks the delegate, stores the text, lays the
 * side views, sends the changed action and posts the notification; clear takes the same steps
 * behind a question of its own. The text area is worked out from the side views shown, so what
 * draw paints follows both the view modes and the editing state.
 */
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
  // shows() reads isFirstResponder(), so this must follow the base call; laid earlier, a
  // WhileEditing view would still count as hidden.
  laySideViews();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(kEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  // A refusal keeps the field editing and answers false, while a field that was not editing
  // answers true without asking.
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  Control::resignFirstResponder();
  laySideViews();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(kEditingDidEnd);
  return true;
}

bool TextField::change(TextRange range, const std::string& replacement) {
  // The range refers to the text as it stands, so the question has to come before text_ changes.
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return false;
  text_ = TextInput::replace(text_, range, replacement);
  laySideViews();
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
  // The length difference gives the last character's width in UTF-16 units: for "a" and an emoji,
  // all is 3 and rest is 1, so the range {1, 2} covers the whole pair.
  const auto rest = TextInput::utf16Length(TextInput::dropLast(text_));
  return change({rest, all - rest}, "");
}

// Clearing a field that is already empty still asks, and still reports a change.
bool TextField::clear() {
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text_.clear();
  laySideViews();
  sendActions(kEditingChanged);
  NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
  return true;
}

// Changes neither the text nor the responder state itself; what follows is up to the action's
// targets.
bool TextField::pressReturn() {
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return false;
  sendActions(kEditingDidEndOnExit);
  return true;
}

std::string TextField::displayedText() const {
  // The placeholder stays readable in a secure field, since this test comes first.
  if (text_.empty()) return placeholder_;
  if (!secure_) return text_;
  std::string dots;
  // One dot per UTF-16 unit, so a character above U+FFFF shows as two.
  for (std::size_t i = 0; i < TextInput::utf16Length(text_); ++i) dots += "\xE2\x80\xA2";
  return dots;
}

void TextField::setLeftView(std::shared_ptr<View> v) {
  // The old view is taken out only while it is still in this field, as it may have been moved
  // elsewhere since; setting the same view again leaves it in place.
  if (leftView_ && leftView_ != v && leftView_->superview().get() == this) leftView_->removeFromSuperview();
  leftView_ = std::move(v);
  laySideViews();
}

void TextField::setLeftViewMode(ViewMode m) {
  leftMode_ = m;
  laySideViews();
}

void TextField::setRightView(std::shared_ptr<View> v) {
  if (rightView_ && rightView_ != v && rightView_->superview().get() == this) rightView_->removeFromSuperview();
  rightView_ = std::move(v);
  laySideViews();
}

void TextField::setRightViewMode(ViewMode m) {
  rightMode_ = m;
  laySideViews();
}

bool TextField::shows(const std::shared_ptr<View>& side, ViewMode mode) const {
  return side && (mode == ViewMode::Always || (mode == ViewMode::WhileEditing && isFirstResponder()) ||
                  (mode == ViewMode::UnlessEditing && !isFirstResponder()));
}

Rect TextField::leftViewRect() const {
  if (!showsLeftView()) return Rect();
  const Size s = leftView_->frame().size;
  return Rect(0, (bounds().height() - s.height) * 0.5, s.width, s.height);
}

Rect TextField::rightViewRect() const {
  if (!showsRightView()) return Rect();
  const Size s = rightView_->frame().size;
  return Rect(bounds().width() - s.width, (bounds().height() - s.height) * 0.5, s.width, s.height);
}

// In a rounded field 200 wide with a 30-wide left view and no right one, left is 30 and right is
// the inset 7, which leaves 163 for the words. A side view of no width counts as absent, and the
// width stops at 0 when the side views need more than there is.
Rect TextField::textRect() const {
  const Rect b = bounds();
  const double inset = borderStyle_ == TextBorderStyle::RoundedRect ? kRoundedTextInset : 0;
  const Rect l = leftViewRect(), r = rightViewRect();
  const double left = l.width() > 0 ? l.maxX() : inset;
  const double right = r.width() > 0 ? b.width() - r.x() : inset;
  return Rect(b.x() + left, b.y(), std::max(0.0, b.width() - left - right), b.height());
}

void TextField::setFrame(Rect frame) {
  const Size old = this->frame().size;
  Control::setFrame(frame);
  // The side rects depend on the size alone, so a mere move needs no new layout.
  if (frame.size != old) laySideViews();
}

void TextField::laySideViews() {
  setNeedsLayout();
  layoutIfNeeded();
}

void TextField::didMoveToSuperview() {
  Control::didMoveToSuperview();
  laySideViews();
}

void TextField::layoutSubviews() {
  Control::layoutSubviews();
  // A field not yet owned (a subclass's constructor setting its spacer) lays its side views once
  // it is placed in a view.
  if (weak_from_this().expired()) return;
  auto lay = [this](const std::shared_ptr<View>& side, bool shown, Rect at) {
    if (!side) return;
    if (!shown) {
      // A view that now belongs to another parent is left there.
      if (side->superview().get() == this) side->removeFromSuperview();
      return;
    }
    if (side->superview().get() != this) addSubview(side);
    side->setFrame(at);
  };
  lay(leftView_, showsLeftView(), leftViewRect());
  lay(rightView_, showsRightView(), rightViewRect());
}

void TextField::draw(Canvas& canvas) const {
  const Rect b = bounds();
  if (borderStyle_ == TextBorderStyle::Line || borderStyle_ == TextBorderStyle::Bezel) {
    // A stroke is centred on its path, so the half-point inset keeps the 1-wide line inside the
    // bounds.
    canvas.strokeRoundedRect(Rect(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1), 0, 1, Color::black());
  } else if (borderStyle_ == TextBorderStyle::RoundedRect) {
    canvas.strokeRoundedRect(Rect(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1), 5, 1, Color::white(0.8));
  }
  const bool showingPlaceholder = text_.empty();
  const double lh = FontMetrics::lineHeight(font_);
  const Color color = showingPlaceholder ? Color::white(0.7) : textColor_;
  const Rect at = textRect();
  // The words get a strip one line high, centred in the text area: with a height of 30 and a line
  // height of 20 it starts 5 down.
  canvas.drawText(displayedText(), Rect(at.x(), at.y() + (at.height() - lh) * 0.5, at.width(), lh), font_, color, alignment_, 1);
}

}  // namespace platform
