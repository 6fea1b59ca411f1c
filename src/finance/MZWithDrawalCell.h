#pragma once

#include <cstdint>
#include <memory>

#include "finance/MZFinanceModels.h"
#include "platform/ui/TableViewCell.h"

// The row of the withdrawal, income and payment-trade lists.
class MZWithDrawalCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "WithdrawalCell";
  static constexpr double kHeight = 70;
  static constexpr const char* kFailHint = "查看原因";

  static std::shared_ptr<MZWithDrawalCell> make();
  MZWithDrawalCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {}

  void setWithDrawalInfo(const MZWithdrawInfoModel& record);
  void setWithDrawalIncome(const MZPaymentInfoModel& record);
  // `status` is the trade list's tab: 3 (failed trades) greys the amount.
  void setWithDrawalTrade(const MZTradeRecordModel& trade, std::uint64_t status);

  std::shared_ptr<platform::Label> cashLb, stateLb, timeLb, payMethodLb, failReasonLB;

 private:
  void build();
};
