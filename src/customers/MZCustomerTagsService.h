#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// One customer tag of the shop as the per-customer tag editor holds it; equal by id alone.
struct MZCustomerTagNewModel {
  std::int64_t tagId = 0;
  std::string name;

  // The name plays no part: a renamed tag is still the same tag.
  bool operator==(const MZCustomerTagNewModel& other) const { return tagId == other.tagId; }

  static const platform::JsonModel<MZCustomerTagNewModel>& jsonModel() {
    using M = MZCustomerTagNewModel;
    static const auto model = platform::JsonModel<M>("MZCustomerTagNewModel").required("id", &M::tagId).required("name", &M::name);
    return model;
  }
};

// Hashed by id alone, so membership in sets agrees with equality.
template <>
struct std::hash<MZCustomerTagNewModel> {
  std::size_t operator()(const MZCustomerTagNewModel& tag) const noexcept { return std::hash<std::int64_t>{}(tag.tagId); }
};

// The calls of the per-customer tag editor: the shop's tags, one customer's tags, creating tags by
// name and replacing a customer's tags.
class MZCustomerTagsService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kAllTags{"mzv.crm.tags/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kCustomerTags{"mzv.crm.tags.user/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kAddTags{"mzv.crm.tags/1.0.0/add"};
  static constexpr PLServiceEndpoint kSetTags{"mzv.crm.tags.user/1.0.0/set"};
  using Tags = std::vector<MZCustomerTagNewModel>;

  static MZCustomerTagsService& klass();

  static std::shared_ptr<platform::HttpTask> getAllTagsResultBlock(PLResultCompletion<Tags> resultBlock);
  // Every argument is required (0 is a value); a missing one is the argument error, sent nowhere.
  static std::shared_ptr<platform::HttpTask> getSelectedTagsWithFansId(std::optional<std::int64_t> fansId, std::optional<std::int64_t> buyerId,
                                                                       PLResultCompletion<Tags> resultBlock);
  // Names and limits are comma-joined texts, one entry per new tag; the answer is the new ids' text.
  // Only a missing argument is refused: the texts go out as they are, empty ones too.
  static std::shared_ptr<platform::HttpTask> addShopTagsWithName(const std::optional<std::string>& names, const std::optional<std::string>& limit,
                                                                 PLResultCompletion<std::string> resultBlock);
  // Either id list may be empty text, but not missing.
  static std::shared_ptr<platform::HttpTask> setFinalTagsWithFansId(std::optional<std::int64_t> fansId, std::optional<std::int64_t> buyerId,
                                                                    const std::optional<std::string>& tagIds,
                                                                    const std::optional<std::string>& delTagIds,
                                                                    PLResultCompletion<bool> resultBlock);

  static platform::Result<Tags> tagsFromReply(const nlohmann::json& reply);
  static platform::Result<std::string> tagIdsFromReply(const nlohmann::json& reply);
  static platform::Result<bool> setFromReply(const nlohmann::json& reply);
};
