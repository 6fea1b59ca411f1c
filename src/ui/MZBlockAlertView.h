/*
 * Declares an alert that routes its taps through its own delegate method to a replaceable handler.
 * The handler is looked up at each tap, so it can be supplied or changed after the alert has been
 * created.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AlertView.h"

// An older alert whose taps go to one handler with the button's index (cancel 0, the other 1).
class MZBlockAlertView : public platform::AlertView, public platform::AlertViewDelegate {
 public:
  using ClickBlock = std::function<void(long index)>;

  static std::shared_ptr<MZBlockAlertView> initWithTitle(const std::string& title, const std::string& message, ClickBlock block,
                                                         const std::string& cancelButtonTitle,
                                                         const std::optional<std::string>& otherButtonTitle);
  // Replaces the handler given at creation, and later taps go to the new one. An empty function
  // makes taps do nothing.
  void setBlockLater(ClickBlock block) { clickBlock_ = std::move(block); }
  void alertViewClickedButtonAtIndex(platform::AlertView&, long index) override {
    if (clickBlock_) clickBlock_(index);
  }

  // Sets neither the handler nor the delegate; initWithTitle adds both.
  MZBlockAlertView(const std::string& title, const std::string& message, const std::string& cancel,
                   const std::optional<std::string>& other);

 private:
  ClickBlock clickBlock_;
};
