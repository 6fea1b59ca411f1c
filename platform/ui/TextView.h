#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextViewDelegate.h"

namespace platform {

// Several lines of editable text; typing asks the delegate as the text field does, and the
// return key inserts a line break (passed through the same question).
class TextView : public ScrollView {
 public:
  static constexpr const char* kTextDidChangeNotification = "platform.textView.textDidChange";

  TextView() { setUp(); }
  explicit TextView(Rect frame) : ScrollView(frame) { setUp(); }

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(EdgeInsets i) { inset_ = i; }
  std::shared_ptr<View> inputAccessoryView() const override { return accessory_; }
  void setInputAccessoryView(std::shared_ptr<View> v) { accessory_ = std::move(v); }

  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> d) {
    delegate_ = d;
    setScrollDelegate(std::move(d));
  }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool usesKeyboard() const override { return true; }

  // Scrolls so the line holding the range's start is in view (the first line for location 0).
  void scrollRangeToVisible(TextRange range);

  bool insertText(const std::string& text);
  bool deleteBackward();

  void draw(Canvas& canvas) const override;
  std::string displayedText() const override { return text_; }

 private:
  // White, as the phone's text view starts: a box on a grey form shows where to write; the
  // cursor takes the application's colour.
  void setUp() {
    setBackgroundColor(Color::whiteColor());
    if (const auto& tint = Appearance::current().textInputTint) setTintColor(tint);
  }

  bool change(TextRange range, const std::string& replacement);

  std::string text_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool editable_ = true;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  EdgeInsets inset_{8, 0, 8, 0};
  std::shared_ptr<View> accessory_;
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform
