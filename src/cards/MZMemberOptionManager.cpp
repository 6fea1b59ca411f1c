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
  auto deliver = [completion](std::optional<MZMemberOptionModel> model) {
    if (model) sharedInstance().optionModel = std::move(model);
    if (completion) completion(!model);
  };
  MZMemberCardService::getMemberCardBgColorListWithResult(
      [deliver](std::optional<MZMemberOptionModel> stored) { deliver(std::move(stored)); },
      {[deliver](platform::Result<MZMemberOptionModel> reply) {
         deliver(reply ? std::optional<MZMemberOptionModel>(std::move(reply).value()) : std::nullopt);
       },
       "member card selections"});
}
