#include "shop/MZAddressService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZAddressService& MZAddressService::klass() {
  static MZAddressService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZAddressService::getAllAddressInfoFromCache(bool fromCache,
                                                                                 PLResultCompletion<AreaModel> completion) {
  auto mapper = [](const nlohmann::json& reply) -> platform::Result<AreaModel> {
    return AreaModel::fromServer(PLServiceReply::at(reply, {"response", "regions"}));
  };
  if (!fromCache) {
    return klass().call<AreaModel>(kRegions, {{"level", 0}}, mapper, std::move(completion), PLCachePolicy::kStoreReply);
  }
  PLResultCompletion<AreaModel> stored(
      [completion](platform::Result<AreaModel> tree) {
        if (!tree && tree.error().code == PLServiceError::kNoStoredReply) return completion(AreaModel());
        completion(std::move(tree));
      },
      "stored regions");
  return klass().call<AreaModel>(kRegions, {{"level", 0}}, mapper, std::move(stored),
                                 PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kNoNetwork);
}

platform::Result<Province> MZAddressService::blockFromReply(const nlohmann::json& reply, const std::string& blockId,
                                                            const std::string& cityId) {
  const platform::Error notFound =
      *PLServiceError::errorWithCode(kNotFound, std::string(kNotFoundText), true);
  auto province = districtChain(PLServiceReply::at(reply, {"response", "regions"}), blockId, cityId);
  if (!province) return notFound;
  return *province;
}

std::shared_ptr<platform::HttpTask> MZAddressService::getBlockInfoWithId(const std::string& blockId,
                                                                         const std::string& cityId,
                                                                         PLResultCompletion<Province> completion) {
  if (blockId.empty() || cityId.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<Province>(
      kRegions, {{"level", 4}, {"id", blockId}, {"parent_id", cityId}},
      [blockId, cityId](const nlohmann::json& reply) { return blockFromReply(reply, blockId, cityId); },
      std::move(completion));
}
