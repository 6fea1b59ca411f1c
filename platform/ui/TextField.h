#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextRun.h"
#include "platform/ui/TextFieldDelegate.h"

namespace platform {

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text. Typing goes through insertText/deleteBackward, which ask the
// delegate first, as keystrokes do; setText() is the program's own change and asks nothing.
class TextField : public Control {
 public:
  static constexpr const char* kTextDidChangeNotification = "platform.textField.textDidChange";

  // A field takes the application's cursor colour when it is made.
  TextField() { takeAppearance(); }
  explicit TextField(Rect frame) : Control(frame) { takeAppearance(); }

  const std::string& text() const { return text_; }
  void setText(std::string t) {
    text_ = std::move(t);
    laySideViews();
  }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    laySideViews();
  }
  const AttributedText& attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(AttributedText p) {
    placeholder_ = plainText(p);
    attributedPlaceholder_ = std::move(p);
    laySideViews();
  }
  const Font& font() const { return font_; }
  void setFont(Font f) {
    font_ = std::move(f);
    laySideViews();
  }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) { secure_ = s; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
  // How far a rounded field's words lie inside its frame, at either side.
  static constexpr double kRoundedTextInset = 7;
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }
  ViewMode clearButtonMode() const { return clearMode_; }
  void setClearButtonMode(ViewMode m) { clearMode_ = m; }
  // The side views lie in the field, at its ends, while their modes show them.
  std::shared_ptr<View> leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> v);
  ViewMode leftViewMode() const { return leftMode_; }
  void setLeftViewMode(ViewMode m);
  std::shared_ptr<View> rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> v);
  ViewMode rightViewMode() const { return rightMode_; }
  void setRightViewMode(ViewMode m);
  bool showsLeftView() const { return shows(leftView_, leftMode_); }
  bool showsRightView() const { return shows(rightView_, rightMode_); }

  // Where the side views lie and where the words (and the placeholder) go, in the field's bounds.
  // A side view keeps its size, at its end of the field and centred from top to bottom. The words
  // take what the side views shown leave; where none stands, a rounded field keeps them
  // kRoundedTextInset off its frame. A field that shows its parts otherwise overrides these.
  virtual Rect leftViewRect() const;
  virtual Rect rightViewRect() const;
  virtual Rect textRect() const;
  std::shared_ptr<View> inputAccessoryView() const override { return accessory_; }
  void setInputAccessoryView(std::shared_ptr<View> v) { accessory_ = std::move(v); }
  std::shared_ptr<View> inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

  bool isEditing() const { return isFirstResponder(); }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool usesKeyboard() const override { return true; }

  // A keystroke at the end of the text: asks the delegate, then changes the text and reports it.
  bool insertText(const std::string& text);
  // The delete key. On an empty field it changes nothing and answers false, yet the key was
  // pressed: a field that reacts to that (removing a chosen item before the text) overrides it.
  virtual bool deleteBackward();
  // The clear button.
  bool clear();
  // The return key: asks the delegate, then reports "did end on exit".
  bool pressReturn();

  void setFrame(Rect frame) override;
  void layoutSubviews() override;
  void didMoveToSuperview() override;
  void draw(Canvas& canvas) const override;
  std::string displayedText() const override;

 protected:
  // Lays the side views again at once: what they show and where depends on the text and on
  // editing, which a field's drawing does not wait for a layout pass to follow.
  void laySideViews();

 private:
  void takeAppearance() {
    if (const auto& tint = Appearance::current().textInputTint) setTintColor(tint);
  }

  bool change(TextRange range, const std::string& replacement);
  bool shows(const std::shared_ptr<View>& side, ViewMode mode) const;

  std::string text_;
  std::string placeholder_;
  AttributedText attributedPlaceholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  ViewMode clearMode_ = ViewMode::Never;
  std::shared_ptr<View> leftView_;
  ViewMode leftMode_ = ViewMode::Never;
  std::shared_ptr<View> rightView_;
  ViewMode rightMode_ = ViewMode::Never;
  std::shared_ptr<View> accessory_;
  std::shared_ptr<View> inputView_;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace platform
