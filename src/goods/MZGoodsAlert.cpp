/*
 * Maps the button index of an MZBlockAlertView to two optional callbacks: 1 runs onOther, 0 runs
 * onCancel, and an empty callback is skipped so the alert just closes.
 */
#include "goods/MZGoodsAlert.h"

#include "ui/MZBlockAlertView.h"

void MZGoodsAlert::show(const std::string& message, const std::string& cancel, const std::optional<std::string>& other,
                        std::function<void()> onOther, std::function<void()> onCancel) {
  auto alert = MZBlockAlertView::initWithTitle(
      "", message,
      [onOther = std::move(onOther), onCancel = std::move(onCancel)](long index) {
        if (index == 1 && onOther) onOther();
        if (index == 0 && onCancel) onCancel();
      },
      cancel, other);
  alert->show();
}
