#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"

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

void TextView::draw(Canvas& canvas) const {
  canvas.drawText(text_, bounds().inset(inset_), font_, textColor_, alignment_);
}

}  // namespace platform
