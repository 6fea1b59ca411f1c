#pragma once

#include "platform/ui/AlertView.h"

// An older alert that stays open when a button other than cancel is tapped, until its owner
// allows the dismissal (the owner's click handler runs first and sets canDismiss).
class MZAlertView : public platform::AlertView {
 public:
  using platform::AlertView::AlertView;

  bool canDismiss() const { return canDismiss_; }
  void setCanDismiss(bool c) { canDismiss_ = c; }

  void dismissWithClickedButtonIndex(long index, bool animated) override {
    if (index == cancelButtonIndex() || canDismiss_) platform::AlertView::dismissWithClickedButtonIndex(index, animated);
  }

 private:
  bool canDismiss_ = false;
};
