/*
 * Creates an alert that acts as its own delegate and passes the tapped index to the stored
 * handler. The handler and the delegate are set once the alert is owned by a shared_ptr, so
 * initWithTitle is the way to get a working one.
 */
#include "ui/MZBlockAlertView.h"

MZBlockAlertView::MZBlockAlertView(const std::string& title, const std::string& message, const std::string& cancel,
                                   const std::optional<std::string>& other)
    : platform::AlertView(title, message, cancel, other ? std::vector<std::string>{*other} : std::vector<std::string>{}) {}

std::shared_ptr<MZBlockAlertView> MZBlockAlertView::initWithTitle(const std::string& title, const std::string& message,
                                                                  ClickBlock block, const std::string& cancelButtonTitle,
                                                                  const std::optional<std::string>& otherButtonTitle) {
  auto alert = std::make_shared<MZBlockAlertView>(title, message, cancelButtonTitle, otherButtonTitle);
  alert->clickBlock_ = std::move(block);
  alert->setDelegate(std::static_pointer_cast<platform::AlertViewDelegate>(alert));
  return alert;
}
