#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace platform {

// An alert or action sheet presented as a controller over the presenter (which stays visible).
// A button press dismisses it first, then runs the action's handler.
class AlertController : public ViewController {
 public:
  enum class Style { ActionSheet, Alert };

  AlertController(std::optional<std::string> title, std::optional<std::string> message, Style style);

  const std::optional<std::string>& alertTitle() const { return title_; }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> m) { message_ = std::move(m); }
  Style preferredStyle() const { return style_; }

  // At most one cancel action; a second one is refused (logged), as the phone refuses it.
  bool addAction(std::shared_ptr<AlertAction> action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  // The order a person sees: with two buttons the cancel one first, otherwise the cancel one last.
  std::vector<std::shared_ptr<AlertAction>> displayedActions() const;
  std::shared_ptr<AlertAction> preferredAction() const { return preferred_; }
  void setPreferredAction(std::shared_ptr<AlertAction> a) { preferred_ = std::move(a); }

  // Alerts only; the configuration runs at once.
  bool addTextField(const std::function<void(TextField&)>& configure = {});
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

  // A person's press on a button by title (the first one with it) or by position in actions().
  bool tapButton(const std::string& title);
  bool tapAction(const std::shared_ptr<AlertAction>& action);

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  // The box the alert draws itself (title, message, fields, buttons) over a dimmed cover; what a
  // screen adds to view() is moved into the box when it shows, at the frame the screen gave it.
  std::shared_ptr<View> alertBox() const { return box_; }
  // A sheet's cancel button in its box of its own below the alert box; null otherwise.
  std::shared_ptr<View> cancelBox() const { return cancelBox_; }
  // Whether the view is one the box makes itself (its words, fields, buttons and hairline), not one
  // a screen laid in it.
  bool isOwnPart(const View& view) const;

 private:
  std::optional<std::string> title_;
  std::optional<std::string> message_;
  Style style_;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::shared_ptr<AlertAction> preferred_;
  std::vector<std::shared_ptr<TextField>> textFields_;
  std::shared_ptr<View> box_;
  std::shared_ptr<View> cancelBox_;
  std::vector<std::shared_ptr<View>> ownParts_;

  void layOutBox();
};

}  // namespace platform
