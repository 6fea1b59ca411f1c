/*
 * Keeps the voucher option lists between requests in one process-wide object. A read hands out the
 * lists held now and starts a request whose success replaces them, while a reset, a shop switch or
 * a sign-out clears them.
 */
#include "marketing/MZVoucherOptionManager.h"

#include "account/MZShopSwitch.h"
#include "account/MZSignOut.h"
#include "marketing/MZUmpOptionService.h"
#include "platform/foundation/Singletons.h"
#include "service/MZErrorToast.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"

MZVoucherOptionManager& MZVoucherOptionManager::sharedInstance() {
  static MZVoucherOptionManager* instance = [] {
    auto* created = new MZVoucherOptionManager;
    // The object is never deleted, so the captured pointer stays valid. The hook empties the
    // object instead of replacing it, which keeps references from `sharedInstance` usable.
    platform::registerResetHook([created] { created->setOptionModel(nullptr); });
    return created;
  }();
  return *instance;
}

void MZVoucherOptionManager::followShopSwitch() {
  MZShopSwitch::follow(kShopSwitchFollower, [](const MZShopChoice&) { sharedInstance().setOptionModel(nullptr); });
}

void MZVoucherOptionManager::followSignOut() {
  MZSignOut::follow(kShopSwitchFollower, [] { sharedInstance().setOptionModel(nullptr); });
}

std::shared_ptr<MZVoucherOptionModel> MZVoucherOptionManager::getData(Block block) {
  // Copied before the request starts, so the caller's lists stay alive when the refresh replaces
  // the member.
  auto held = optionModel_;
  refreshDataFromRemote(std::move(block));
  return held;
}

void MZVoucherOptionManager::refreshDataFromRemote(Block block) {
  MZUmpOptionService::getOptionWithBlock(PLCompletionStep<std::shared_ptr<MZVoucherOptionModel>>(
      std::move(block), "voucher options",
      [](platform::Result<std::shared_ptr<MZVoucherOptionModel>> options, const Block& took) {
        if (!options || !*options) {
          took(options ? PLServiceError::replyWithoutFields("voucher options") : options.error());
          MZErrorToast::show(options, "获取数据失败");
          return;
        }
        // Stored before the block is told, so it can read the new lists from `optionModel()`.
        sharedInstance().optionModel_ = std::move(options).value();
        took(platform::success());
      }));
}
