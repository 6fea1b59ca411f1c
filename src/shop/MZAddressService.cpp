/*
 * Queries one gateway endpoint for region records and turns the replies into a whole tree or a
 * single district with its city and province. Both kinds of request go through
 * getAreaInfoWithRegionId, which checks the ids, builds the parameters and picks out the
 * "response" part; the callers then take "regions" from it and build their own type.
 */
#include "shop/MZAddressService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

// A response that is no object and one without "regions" both give null, so the null response of
// an empty store passes through here without a special case.
nlohmann::json regionsOf(const nlohmann::json& response) {
  if (!response.is_object()) return nullptr;
  auto found = response.find("regions");
  return found == response.end() ? nlohmann::json() : *found;
}

}  // namespace

MZAddressService& MZAddressService::klass() {
  static MZAddressService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZAddressService::getAreaInfoWithRegionId(
    const std::string& regionId, const std::string& parentId, long long level, PLTorvaneCachePolicy cachePolicy,
    PLResultCompletion<nlohmann::json> completion) {
  // The cast makes a negative level huge: -1 becomes 18446744073709551615, so it needs a parent id
  // as level 2 does.
  const bool needsParent = static_cast<unsigned long long>(level) >= 2;
  if ((level == 4 && regionId.empty()) || (needsParent && parentId.empty())) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  nlohmann::json parameters = {{"level", level}};
  // Empty ids are left out instead of being sent as empty text; the whole-tree query sends only
  // level 0.
  if (!regionId.empty()) parameters["id"] = regionId;
  if (!parentId.empty()) parameters["parent_id"] = parentId;
  auto response = [](const nlohmann::json& reply) -> platform::Result<nlohmann::json> {
    return PLServiceReply::at(reply, {"response"});
  };
  // The policy is a set of flags, so this also matches when kNoNetwork is combined with
  // kDeliverAnyStored.
  if ((cachePolicy & PLCachePolicy::kNoNetwork) != 0) {
    // A cache-only answer with nothing stored hands over no response, not an error.
    PLResultCompletion<nlohmann::json> fromStore(
        [completion](platform::Result<nlohmann::json> answer) {
          // Only this one code is turned into an empty answer; other errors reach the completion
          // unchanged.
          if (!answer && answer.error().code == PLServiceError::kNoStoredReply) return completion(nlohmann::json());
          completion(std::move(answer));
        },
        "stored regions");
    return klass().call<nlohmann::json>(kRegions, parameters, response, std::move(fromStore), cachePolicy);
  }
  return klass().call<nlohmann::json>(kRegions, parameters, response, std::move(completion), cachePolicy);
}

std::shared_ptr<platform::HttpTask> MZAddressService::getAllAddressInfoFromCache(bool fromCache,
                                                                                 PLResultCompletion<AreaModel> completion) {
  const PLTorvaneCachePolicy policy = fromCache ? (PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kNoNetwork)
                                                : PLCachePolicy::kStoreReply;
  // Level 0 passes the argument check with both ids empty.
  return getAreaInfoWithRegionId("", "", 0, policy,
                                 {[completion](platform::Result<nlohmann::json> response) {
                                    if (!response) return completion(std::move(response).error());
                                    completion(AreaModel::fromServer(regionsOf(*response)));
                                  },
                                  "region list"});
}

// Shared by the live lookup and blockFromReply, so both report an incomplete chain with the same
// kNotFound error.
static platform::Result<Province> districtOf(const nlohmann::json& response, const std::string& blockId,
                                      const std::string& cityId) {
  auto province = districtChain(regionsOf(response), blockId, cityId);
  if (!province) {
    return *PLServiceError::errorWithCode(MZAddressService::kNotFound, std::string(MZAddressService::kNotFoundText), true);
  }
  return *province;
}

platform::Result<Province> MZAddressService::blockFromReply(const nlohmann::json& reply, const std::string& blockId,
                                                            const std::string& cityId) {
  return districtOf(PLServiceReply::at(reply, {"response"}), blockId, cityId);
}

std::shared_ptr<platform::HttpTask> MZAddressService::getBlockInfoWithId(const std::string& blockId,
                                                                         const std::string& cityId,
                                                                         PLResultCompletion<Province> completion) {
  // The city goes in as the parent id. At level 4 both ids are required, so an empty one ends in
  // the argument error without a request. The lambda copies the ids because it needs them again to
  // find the district in the reply.
  return getAreaInfoWithRegionId(blockId, cityId, 4, PLCachePolicy::kNetworkOnly,
                                 {[completion, blockId, cityId](platform::Result<nlohmann::json> response) {
                                    if (!response) return completion(std::move(response).error());
                                    completion(districtOf(*response, blockId, cityId));
                                  },
                                  "district lookup"});
}
