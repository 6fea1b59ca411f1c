#pragma once

#include <optional>

#include "finance/MZFinanceModels.h"

// The shop's payment switches (which ways of paying and withdrawing are on) as the gateway last
// answered them, kept between launches so that the withdrawal form and the payment settings show
// them before the gateway answers again. A copy belongs to the shop it was read for: another
// shop's copy, or one that names no shop (as older builds kept it), is none, so a shop switch or a
// sign-out leaves nothing of the old shop to show. Main loop only.
class MZWithdrawalState {
 public:
  // The user-defaults key the copy has always been kept under, and the field naming its shop.
  static constexpr const char* kStoredKey = "all";
  static constexpr const char* kShopField = "team_id";

  // The copy of the shop worked on; none when there is none for it.
  static std::optional<MZPayTypeModel> switches();
  // The switches of the shop worked on are known: the gateway answered them, or took a change.
  static void switchesKnown(const MZPayTypeModel& model);
};
