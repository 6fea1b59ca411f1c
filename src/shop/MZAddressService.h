#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/MZOauthEntryService.h"
#include "shop/MZRegionTree.h"

// Region records on the gateway.
class MZAddressService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kRegions{"mzv.regions/1.0.0/get"};
  static constexpr std::int64_t kNotFound = -3;
  static constexpr const char* kNotFoundText = "找不到该地区";

  static MZAddressService& klass();

  // The reply's "response" object for one region query (null when the stored reply a cache-only
  // policy asked for is missing). Level 4 needs the region id; every level from 2 up needs the
  // parent id, a negative level counting as a large one: a missing one is the argument error,
  // answered before the call returns, and nothing is sent.
  static std::shared_ptr<platform::HttpTask> getAreaInfoWithRegionId(const std::string& regionId,
                                                                     const std::string& parentId, long long level,
                                                                     PLTorvaneCachePolicy cachePolicy,
                                                                     PLResultCompletion<nlohmann::json> completion);
  // The whole tree: from the stored reply only (answered before the call returns; nothing stored
  // is an empty tree), or from the network, storing the reply.
  static std::shared_ptr<platform::HttpTask> getAllAddressInfoFromCache(bool fromCache,
                                                                        PLResultCompletion<AreaModel> completion);
  // A district with its city and province; -3 "找不到该地区" when the reply does not hold all three.
  static std::shared_ptr<platform::HttpTask> getBlockInfoWithId(const std::string& blockId, const std::string& cityId,
                                                                PLResultCompletion<Province> completion);
  static platform::Result<Province> blockFromReply(const nlohmann::json& reply, const std::string& blockId,
                                                   const std::string& cityId);
};
