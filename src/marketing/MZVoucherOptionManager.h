#pragma once

#include <memory>

#include "marketing/MZVoucherOptionModel.h"

// Remembers the voucher option chosen on the voucher screens while the program runs.
class MZVoucherOptionManager {
 public:
  static constexpr const char* kShopResetOwner = "marketing";

  static MZVoucherOptionManager& sharedInstance();
  // Makes a shop switch forget the chosen option.
  static void registerShopStateReset();

  const std::shared_ptr<MZVoucherOptionModel>& optionModel() const { return optionModel_; }
  void setOptionModel(std::shared_ptr<MZVoucherOptionModel> model) { optionModel_ = std::move(model); }

 private:
  std::shared_ptr<MZVoucherOptionModel> optionModel_;
};
