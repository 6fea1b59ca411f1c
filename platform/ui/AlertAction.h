/*
 * Pairs a button's title and style with the code its press runs. These are fixed at construction;
 * only the enabled flag changes, and AlertController refuses a press while it is false.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// One button of an alert controller.
class AlertAction : public std::enable_shared_from_this<AlertAction> {
 public:
  enum class Style { Default, Cancel, Destructive };
  using Handler = std::function<void(AlertAction&)>;

  // The handler may be left empty, so whoever runs it must test it first.
  AlertAction(std::string title, Style style, Handler handler = {})
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

  const std::string& title() const { return title_; }
  Style style() const { return style_; }
  const Handler& handler() const { return handler_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }

 private:
  std::string title_;
  Style style_;
  Handler handler_;
  bool enabled_ = true;
};

}  // namespace platform
