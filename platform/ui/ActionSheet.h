/*
 * Models a sheet as a title and a list of button titles addressed by index, with the cancel and
 * destructive buttons marked by index, -1 meaning none. Sheets must be owned by a shared_ptr,
 * since showing and dismissing call shared_from_this. The delegate and the view shown in are held
 * weakly, so a sheet keeps neither alive.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ActionSheetDelegate.h"

namespace platform {

// The older action sheet: the destructive button first, then the others, the cancel button
// last. It never takes the first responder, so the keyboard stays as it was.
class ActionSheet : public View {
 public:
  ActionSheet(std::string title, std::optional<std::string> cancelTitle, std::optional<std::string> destructiveTitle,
              std::vector<std::string> otherTitles);

  const std::string& title() const { return title_; }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }

  long addButtonWithTitle(std::string title);
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  std::string buttonTitleAtIndex(long index) const;
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  long cancelButtonIndex() const { return cancelIndex_; }
  // Only moves the mark: the buttons stay in place and the index is not checked against them, but
  // firstOtherButtonIndex skips it.
  void setCancelButtonIndex(long i) { cancelIndex_ = i; }
  long destructiveButtonIndex() const { return destructiveIndex_; }
  long firstOtherButtonIndex() const;

  void showInView(const std::shared_ptr<View>& view);
  std::shared_ptr<View> shownInView() const { return shownIn_.lock(); }
  bool isVisible() const;
  bool tapButton(long index);
  bool tapButton(const std::string& title);
  // Does nothing unless the sheet is visible; the base version ignores the animated flag.
  virtual void dismissWithClickedButtonIndex(long index, bool animated);

  bool canBecomeFirstResponder() const override { return false; }
  std::string displayedText() const override { return title_; }

  // Returns a copy, so a caller can dismiss sheets while walking through it.
  static std::vector<std::shared_ptr<ActionSheet>> visibleActionSheets();

 private:
  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  long destructiveIndex_ = -1;
  std::weak_ptr<View> shownIn_;
};

}  // namespace platform
