#pragma once

#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// One withdrawal's detail, by its serial number.
class MZWithdrawalInfoViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "WithDrawal";
  static constexpr const char* kIdentifier = "withdrawalInfoVC";
  static void registerScreens();

  std::optional<std::string> water_no;
};
