/*
 * Builds the requests that list, add and assign user levels, and sends them through one shared
 * instance. The two setters check their arguments first, and a refused call reports through the
 * same completion as a server reply. The readers in MZUserLevelReplies turn list and add replies
 * into values, while setting a customer's level only needs the general success test.
 */
#include "customers/MZUserLevelService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

platform::Error refused() { return PLServiceError::argumentError(std::string(PLServiceError::kServerRequestErrorText)); }

}  // namespace

MZUserLevelService& MZUserLevelService::klass() {
  static MZUserLevelService instance;
  return instance;
}

// The page number is sent as given, with no range check here; the levels are asked for in
// ascending list_order.
std::shared_ptr<platform::HttpTask> MZUserLevelService::getTeamInfoWithPage(std::int64_t page, bool needCache,
                                                                           Completion resultBlock) {
  const nlohmann::json parameters = {{"page_no", page}, {"page_size", kPageSize}, {"order", "asc"}, {"order_by", "list_order"}};
  if (!needCache) return klass().call<LevelList>(kLevels, parameters, MZUserLevelReplies::levelsFromReply, resultBlock.server());
  // Nothing stored yet is no answer at all: the server's reply follows.
  return klass().call<LevelList>(kLevels, parameters, MZUserLevelReplies::levelsFromReply,
                                 resultBlock.quietWhenNothingStored(),
                                 PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}

// Order 3 goes out as level_num 30, and the largest order, 2147483647, as 21474836470.
std::shared_ptr<platform::HttpTask> MZUserLevelService::setTeamInfoWithRuleName(const std::optional<std::string>& name,
                                                                               std::optional<std::int32_t> listOrder,
                                                                               PLResultCompletion<Added> resultBlock) {
  if (!name || !listOrder) {
    // The completion runs before this method returns, and the null task tells the caller there is
    // nothing to cancel.
    resultBlock(refused());
    return nullptr;
  }
  // In 64 bits: no order overflows its level number.
  const nlohmann::json parameters = {{"name", *name},
                                     {"level_num", static_cast<std::int64_t>(*listOrder) * kLevelStep},
                                     {"membercard_type", 1},
                                     {"background_color_value", kBackgroundColour}};
  return klass().call<Added>(kAdd, parameters, MZUserLevelReplies::addedFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZUserLevelService::updateFansLevelWithFansId(const std::optional<std::string>& fansId,
                                                                                 const std::optional<std::string>& registerType,
                                                                                 std::optional<std::int64_t> levelId,
                                                                                 PLResultCompletion<bool> resultBlock) {
  // A missing id and an unreadable one both end as an empty customer, so one test below covers
  // them.
  const auto customer = fansId ? MZUserLevelReplies::customerIdFromText(*fansId) : std::nullopt;
  if (!customer || !registerType || !levelId) {
    resultBlock(refused());
    return nullptr;
  }
  // The match is exact: any other text, "Weixin" or an empty one included, sends the id as
  // buyer_id.
  const nlohmann::json parameters = {{"level_id", *levelId}, {*registerType == "weixin" ? "user_id" : "buyer_id", *customer}};
  return klass().call<bool>(kSetFansLevel, parameters, PLServiceReply::success, std::move(resultBlock));
}
