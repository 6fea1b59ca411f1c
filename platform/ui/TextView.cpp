/*
 * Runs the editing, scrolling and drawing of a text view of several lines. insertText and
 * deleteBackward both work at the end of the text and go through change, which tells the delegate
 * first and then posts the notification. Nothing here scrolls after an edit; scrollRangeToVisible
 * has to be called for that, and it also brings the content size up to date.
 */
#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/FontMetrics.h"

#include <algorithm>

namespace platform {

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!ScrollView::becomeFirstResponder()) return false;
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
  ScrollView::resignFirstResponder();
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  return true;
}

bool TextView::change(TextRange range, const std::string& replacement) {
  // A view that is not editable refuses typing before the delegate is asked; setText is not held
  // back by this.
  if (!editable_) return false;
  if (auto d = delegate(); d && !d->textViewShouldChangeText(*this, range, replacement)) return false;
  text_ = TextInput::replace(text_, range, replacement);
  if (auto d = delegate()) d->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
  return true;
}

bool TextView::insertText(const std::string& text) { return change({TextInput::utf16Length(text_), 0}, text); }

bool TextView::deleteBackward() {
  if (text_.empty()) return false;
  const auto all = TextInput::utf16Length(text_);
  const auto rest = TextInput::utf16Length(TextInput::dropLast(text_));
  return change({rest, all - rest}, "");
}

void TextView::scrollRangeToVisible(TextRange range) {
  const Rect box = bounds().inset(inset_);
  const auto all = FontMetrics::layout(text_, font_, box.width());
  setContentSize({bounds().width(), all.size.height + inset_.top + inset_.bottom});
  // The length reaches past the end, so all from the location on is cut and the head's last line
  // is the one to show.
  const std::string head = TextInput::replace(text_, {range.location, TextInput::utf16Length(text_)}, "");
  const double lineHeight = FontMetrics::lineHeight(font_);
  const double headHeight = head.empty() ? lineHeight : FontMetrics::layout(head, font_, box.width()).size.height;
  // The first line shows with the inset above it.
  const double lineTop = headHeight <= lineHeight ? 0 : headHeight - lineHeight + inset_.top;
  const double maxY = std::max(0.0, contentSize().height - bounds().height());
  // An offset that already shows the line is kept. With a line height of 10, a head 30 high and a
  // top inset of 8, lineTop is 28; a view 20 high at offset 0 then scrolls to 18.
  double y = contentOffset().y;
  if (lineTop < y) y = lineTop;
  else if (lineTop + lineHeight > y + bounds().height()) y = lineTop + lineHeight - bounds().height();
  setContentOffset({0, std::clamp(y, 0.0, maxY)});
}

void TextView::draw(Canvas& canvas) const {
  // scrollRangeToVisible measures with this same inset box; if the two differed, lines would wrap
  // differently and it would scroll to the wrong place.
  canvas.drawText(text_, bounds().inset(inset_), font_, textColor_, alignment_);
}

}  // namespace platform
