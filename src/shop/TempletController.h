#pragma once

#include <functional>

#include "platform/ui/ViewController.h"

// The shop template chooser. Whoever opens it learns through the confirm handler that a template
// was chosen for the current shop and the gateway accepted it.
class TempletController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Templet";
  static constexpr const char* kIdentifier = "templet";

  static void registerScreens();

  void setConfirmBlock(std::function<void()> block) { confirmBlock_ = std::move(block); }
  const std::function<void()>& confirmBlock() const { return confirmBlock_; }

 private:
  std::function<void()> confirmBlock_;
};
