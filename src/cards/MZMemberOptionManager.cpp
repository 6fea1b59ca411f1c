#include "cards/MZMemberOptionManager.h"

#include "cards/MZMemberCardService.h"
#include "platform/foundation/Singletons.h"

MZMemberOptionManager& MZMemberOptionManager::sharedInstance() {
  return platform::resettableSingleton<MZMemberOptionManager>();
}

std::optional<MZMemberOptionModel> MZMemberOptionManager::getData(Completion completion) {
  refreshDataFromRemote(std::move(completion));
  return optionModel;
}

void MZMemberOptionManager::refreshDataFromRemote(Completion completion) {
  // Read at delivery: the manager in force then keeps what came.
  auto deliver = [completion](platform::Result<MZMemberOptionModel> model) {
    if (!model) {
      if (completion) completion(std::move(model).error());
      return;
    }
    sharedInstance().optionModel = std::move(model).value();
    if (completion) completion(platform::success());
  };
  MZMemberCardService::getMemberCardBgColorListWithResult(
      {[deliver](platform::Result<MZMemberOptionModel> model, PLReplyOrigin) { deliver(std::move(model)); },
       "member card selections"});
}
