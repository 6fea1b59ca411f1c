#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActionSheet.h"

// An action sheet whose taps, cancel included, go to one handler with the button's index.
// Action sheets never take the first responder (the layer's sheet already refuses it).
class MZBlockActionSheet : public platform::ActionSheet, public platform::ActionSheetDelegate {
 public:
  using ClickBlock = std::function<void(long index)>;

  static std::shared_ptr<MZBlockActionSheet> initWithTitle(const std::string& title, ClickBlock clickBlock,
                                                           const std::optional<std::string>& cancelButtonTitle,
                                                           const std::optional<std::string>& destructiveButtonTitle,
                                                           const std::optional<std::string>& otherButtonTitle);
  void actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) override {
    if (clickBlock_) clickBlock_(index);
  }

  MZBlockActionSheet(const std::string& title, const std::optional<std::string>& cancel, const std::optional<std::string>& destructive,
                     const std::optional<std::string>& other)
      : platform::ActionSheet(title, cancel, destructive, other ? std::vector<std::string>{*other} : std::vector<std::string>{}) {}

 private:
  ClickBlock clickBlock_;
};
