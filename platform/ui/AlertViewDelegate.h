/*
 * Takes an alert's button tap and dismissal by index; the handlers default to nothing, so a
 * delegate overrides what it needs.
 */
#pragma once

namespace platform {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView&, long index) { (void)index; }
  virtual void alertViewWillDismiss(AlertView&, long index) { (void)index; }
  virtual void alertViewDidDismiss(AlertView&, long index) { (void)index; }
};

}  // namespace platform
