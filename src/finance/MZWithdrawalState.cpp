/*
 * Keeps one JSON copy of the payment switches in the user defaults, stamped with the shop id on
 * writing and compared with the current shop on reading.
 */
#include "finance/MZWithdrawalState.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/UserDefaults.h"

std::optional<MZPayTypeModel> MZWithdrawalState::switches() {
  const auto shopId = MZKeyChainController::sharedInstance()->shopId();
  const auto stored = platform::UserDefaults::standard().object(kStoredKey);
  // The object check must precede value(), which throws on other JSON types. A missing shop field
  // reads as null and so fails the comparison.
  if (!shopId || !stored.is_object() || stored.value(kShopField, nlohmann::json()) != nlohmann::json(*shopId)) {
    return std::nullopt;
  }
  auto model = platform::fromJson<MZPayTypeModel>(stored);
  if (!model) return std::nullopt;
  return *model;
}

void MZWithdrawalState::switchesKnown(const MZPayTypeModel& model) {
  const auto shopId = MZKeyChainController::sharedInstance()->shopId();
  if (!shopId) return;
  auto copy = platform::toJson(model);
  copy[kShopField] = *shopId;
  platform::UserDefaults::standard().set(kStoredKey, copy);
}
