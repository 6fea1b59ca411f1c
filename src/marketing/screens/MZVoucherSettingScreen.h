#pragma once

#include <memory>

#include "marketing/MZVoucherModel.h"

// A setting screen of a voucher: it edits the record it is given, in place; only the editor sends.
class MZVoucherSettingScreen {
 public:
  virtual ~MZVoucherSettingScreen() = default;
  virtual void setVoucherModel(std::shared_ptr<MZVoucherModel> voucher) { voucherModel = std::move(voucher); }
  // The use settings also learn whether the voucher is new and its goods range when it opened.
  virtual void setOpening(bool isCreateNewVoucher, bool originalIsUsedOnAllProducts) {
    (void)isCreateNewVoucher;
    (void)originalIsUsedOnAllProducts;
  }

  std::shared_ptr<MZVoucherModel> voucherModel;
};
