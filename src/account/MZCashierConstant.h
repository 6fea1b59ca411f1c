#pragma once

#include <string>

#include "account/MZKeyChainController.h"

// Names shared by the cashier screen and the pushes that concern it.
class MZCashierConstant {
 public:
  // The standard-defaults key of the current shop's unread-payment flag.
  static std::string getHasUnReadPaymentList() {
    return "hasUnReadPaymentList" + std::to_string(MZKeyChainController::sharedInstance()->shopId().value_or(0));
  }
};
