/*
 * Hears of a sheet's press and dismissal by button index; every call does nothing by default, so a
 * listener overrides just those it needs.
 */
#pragma once

namespace platform {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet&, long index) { (void)index; }
  virtual void actionSheetWillDismiss(ActionSheet&, long index) { (void)index; }
  virtual void actionSheetDidDismiss(ActionSheet&, long index) { (void)index; }
};

}  // namespace platform
