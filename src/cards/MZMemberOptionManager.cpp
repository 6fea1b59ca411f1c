/*
 * Answers callers with the selections in hand and asks the service for newer ones; whatever a
 * delivery brings replaces the stored copy before the caller is told.
 */
#include "cards/MZMemberOptionManager.h"

#include "cards/MZMemberCardService.h"
#include "platform/foundation/Singletons.h"

MZMemberOptionManager& MZMemberOptionManager::sharedInstance() {
  return platform::resettableSingleton<MZMemberOptionManager>();
}

std::optional<MZMemberOptionModel> MZMemberOptionManager::getData(Completion completion) {
  // Must come before the read below, so that a stored reply delivered during this call is already
  // part of the answer.
  refreshDataFromRemote(std::move(completion));
  return optionModel_;
}

void MZMemberOptionManager::refreshDataFromRemote(Completion completion) {
  MZMemberCardService::getMemberCardBgColorListWithResult(PLCachedCompletionStep<MZMemberOptionModel>(
      std::move(completion), "member card selections",
      [](platform::Result<MZMemberOptionModel> model, PLReplyOrigin origin, const Completion& took) {
        // An error leaves the selections already held untouched.
        if (!model) return took(std::move(model).error(), origin);
        // Read at delivery: the manager in force then keeps what came.
        sharedInstance().optionModel_ = std::move(model).value();
        took(platform::success(), origin);
      }));
}
