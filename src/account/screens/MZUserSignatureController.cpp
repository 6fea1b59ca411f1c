/*
 * Puts a grey hint into the signature's text view when it is empty, on opening or when editing
 * ends, and takes it out when editing begins. The hint is ordinary text in the view, so its
 * presence is recognised by comparing the text with kHint, and each swap changes the text colour
 * too.
 */
#include "account/screens/MZUserSignatureController.h"

namespace {
const platform::Color kTypingColor = platform::Color::white(34.0 / 255.0);
const platform::Color kHintColor = platform::Color::white(203.0 / 255.0);
}  // namespace

void MZUserSignatureController::showContent() {
  descTextView->setText(content.value_or(""));
  descTextView->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(
      std::static_pointer_cast<MZUserSignatureController>(shared_from_this())));
  if (isShowingHint()) {
    descTextView->setTextColor(kTypingColor);
  } else if (descTextView->text().empty()) {
    descTextView->setText(kHint);
    descTextView->setTextColor(kHintColor);
  } else {
    descTextView->setTextColor(platform::Color::rgb255(80, 80, 80));
  }
  // Brings the start of a long signature into view.
  descTextView->scrollRangeToVisible({0, 0});
}

void MZUserSignatureController::textViewDidBeginEditing(platform::TextView& textView) {
  if (textView.text() == kHint) {
    textView.setText("");
    textView.setTextColor(kTypingColor);
  }
}

void MZUserSignatureController::textViewDidEndEditing(platform::TextView& textView) {
  if (textView.text().empty()) {
    textView.setText(kHint);
    textView.setTextColor(kHintColor);
  }
}
