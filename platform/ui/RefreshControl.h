#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace platform {

// The pull-to-refresh control of a scroll view: pulled past its distance and let go, it starts
// refreshing and reports a value change; the list ends it when the data has arrived.
class RefreshControl : public Control {
 public:
  static constexpr double kHeight = 60;
  static constexpr double kTriggerDistance = 64;

  using Control::Control;

  bool isRefreshing() const { return refreshing_; }
  // The program's own start: no value change is reported, as on the phone.
  void beginRefreshing() { refreshing_ = true; }
  void endRefreshing() { refreshing_ = false; }
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  std::string displayedText() const override { return title_; }

  // A person's pull.
  void userTriggered() {
    if (refreshing_ || !isEnabled()) return;
    refreshing_ = true;
    sendActions(kValueChanged);
  }

 private:
  bool refreshing_ = false;
  std::string title_;
};

}  // namespace platform
