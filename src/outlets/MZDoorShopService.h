#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "outlets/MZDoorShopModel.h"
#include "outlets/MZDoorShopReplies.h"
#include "service/MZOauthEntryService.h"

// The gateway's outlet calls. Stateless; every completion runs once on the main loop.
class MZDoorShopService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kList{"mzv.offlines/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kGet{"mzv.offline/1.0.0/get"};
  static constexpr PLServiceEndpoint kAdd{"mzv.offline/1.0.0/add"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.offline/1.0.0/update"};
  static constexpr PLServiceEndpoint kDelete{"mzv.offline/1.0.0/delete"};
  // The list's `type`: 1 stores, 2 pick-up points, anything else all outlets.
  static constexpr std::int64_t kTypeStore = 1;
  static constexpr std::int64_t kTypeSelfFetch = 2;
  using Task = std::shared_ptr<platform::HttpTask>;

  static MZDoorShopService& klass();

  static Task getDoorShopListWithKeyword(const std::optional<std::string>& keyword, std::int64_t type,
                                         std::optional<std::int64_t> page_no, std::optional<std::int64_t> page_size,
                                         PLResultCompletion<MZDoorShopListReply> resultBlock);
  static Task getDoorShopDetail(const std::optional<std::string>& shopId,
                                PLResultCompletion<std::shared_ptr<MZDoorShopModel>> resultBlock);
  // Success is the reply's "is_success". A record without a field the request reads (name, both
  // phones, description, coordinates, a picture text, the hours list; for update the id) is the
  // argument error, and nothing is sent.
  static Task addDoorShop(const std::shared_ptr<MZDoorShopModel>& shop, PLResultCompletion<bool> resultBlock);
  static Task updateDoorShop(const std::shared_ptr<MZDoorShopModel>& shop, PLResultCompletion<bool> resultBlock);
  static Task deleteDoorShop(const std::optional<std::string>& shopId, PLResultCompletion<bool> resultBlock);

  // The request parameters of add, or the argument error.
  static platform::Result<nlohmann::json> parametersOfShop(const MZDoorShopModel& shop);
  // The hours list as the platform reads it: pretty-printed JSON, two spaces a level.
  static std::string businessHoursText(const std::vector<nlohmann::json>& entries);

  static platform::Result<MZDoorShopListReply> listFromReply(const nlohmann::json& reply);
  static platform::Result<std::shared_ptr<MZDoorShopModel>> shopFromReply(const nlohmann::json& reply);
};
