/*
 * Declares a service whose request goes through the one klass() instance, with toolsFromReply
 * turning the reply into the model that the caller's completion expects.
 */
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "marketing/screens/MZMarketCollectionModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The marketing tools of the shop, asked with the application's short version.
class MZMarketCollectionService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kTools{"xsm.shop.marketingtools/1.0.0/get"};

  static MZMarketCollectionService& klass();
  static std::shared_ptr<platform::HttpTask> getMarketCollectionModelWithBlock(
      PLResultCompletion<MZMarketCollectionModel> block);
  // Needs no instance state, so it can be passed to the call as a plain function.
  static platform::Result<MZMarketCollectionModel> toolsFromReply(const nlohmann::json& reply);
};
