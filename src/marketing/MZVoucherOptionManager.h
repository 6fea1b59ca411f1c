#pragma once

#include <functional>
#include <memory>

#include "marketing/MZVoucherOptionModel.h"
#include "platform/foundation/Result.h"
#include "service/PLResultCompletion.h"

// The voucher option lists last received in this process for the chosen shop. Every request asks
// the server again; the held lists only bridge the time until it answers.
class MZVoucherOptionManager {
 public:
  static constexpr const char* kShopSwitchFollower = "marketing";
  // Done once `optionModel` took the new lists, else the refresh's error.
  using Block = PLResultCompletion<void>;

  static MZVoucherOptionManager& sharedInstance();
  // Makes a shop switch forget the lists, so a new shop never sees the old shop's.
  static void followShopSwitch();
  // The option read is the signed-out account's: it goes with the session.
  static void followSignOut();

  // Asks the server and answers the lists held now (none before the first success); `block` hears
  // how the refresh went.
  std::shared_ptr<MZVoucherOptionModel> getData(Block block);
  // A failure keeps the lists held and shows the toast of the error ("获取数据失败" by default).
  void refreshDataFromRemote(Block block);

  const std::shared_ptr<MZVoucherOptionModel>& optionModel() const { return optionModel_; }
  void setOptionModel(std::shared_ptr<MZVoucherOptionModel> model) { optionModel_ = std::move(model); }

 private:
  std::shared_ptr<MZVoucherOptionModel> optionModel_;
};
