#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/AlertViewDelegate.h"

namespace platform {

// The older alert: buttons by index and one delegate. The cancel button given at creation has
// index 0 and the others follow; buttons added later take the next index. A tap reports the
// index, then asks dismissWithClickedButtonIndex, which a subclass may refuse.
class AlertView : public View {
 public:
  enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

  AlertView(std::string title, std::string message, std::optional<std::string> cancelTitle = std::nullopt,
            std::vector<std::string> otherTitles = {});

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const std::string& message() const { return message_; }
  void setMessage(std::string m) { message_ = std::move(m); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

  long addButtonWithTitle(std::string title);
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  std::string buttonTitleAtIndex(long index) const;
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  // The titles in the order a person sees them: two side by side with the cancel button on the
  // left, more stacked with the cancel button at the foot. The indices stay as above.
  std::vector<std::string> displayedButtonTitles() const;
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long i) { cancelIndex_ = i; }
  long firstOtherButtonIndex() const;

  Style alertViewStyle() const { return style_; }
  void setAlertViewStyle(Style s);
  // Null when the style has no field at that index.
  std::shared_ptr<TextField> textFieldAtIndex(long index) const;

  void show();
  bool isVisible() const;
  // A person's tap on a button.
  bool tapButton(long index);
  bool tapButton(const std::string& title);
  virtual void dismissWithClickedButtonIndex(long index, bool animated);

  std::string displayedText() const override { return title_; }

  // Alerts on screen, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlertViews();

 private:
  std::string title_;
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  Style style_ = Style::Default;
  std::vector<std::shared_ptr<TextField>> fields_;
};

}  // namespace platform
