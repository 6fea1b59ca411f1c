#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

// What a screen shown as a tab puts in the main tab bar's navigation bar. A tab that gives no
// title view gives a title.
class MZTabbarProtocol {
 public:
  virtual ~MZTabbarProtocol() = default;
  virtual std::shared_ptr<platform::View> titleViewForTabbarNav() { return nullptr; }
  virtual std::vector<std::shared_ptr<platform::BarButtonItem>> leftButtonsForTabbarNav() { return {}; }
  virtual std::vector<std::shared_ptr<platform::BarButtonItem>> rightButtonsForTabbarNav() { return {}; }
  virtual std::optional<std::string> titleForTabbarNav() { return std::nullopt; }
  // Asks the server again; the tab bar calls it when a menu stamp says the tab's content changed.
  virtual void fetchNewData() {}
};
