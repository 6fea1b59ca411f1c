/*
 * Turns each operation on full-cut activities into an endpoint, a set of parameters and a reply
 * reader, and hands all three to the inherited call together with the caller's block. Operations
 * that need an argument check it first. A refusal runs the block before the function returns and
 * yields a null task, so callers must cope with an answer that arrives inside the call. The
 * readers and saveParameters work on their arguments alone, so they can be exercised with plain
 * JSON and no request.
 */
#include "marketing/MZFullCutService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

// The instance is built on the first call and shared by the static operations below; the language
// makes that first construction thread-safe.
MZFullCutService& MZFullCutService::klass() {
  static MZFullCutService instance;
  return instance;
}

// The test order leaves finished as the fallback: 1 gives kOngoing, 0 gives kUnstarted, and 2, 5
// or a negative number all give kFinished.
PLServiceEndpoint MZFullCutService::getAPIPathWithUseStatus(int state) {
  if (state == kStateOngoing) return kOngoing;
  if (state == kStateUnstarted) return kUnstarted;
  return kFinished;
}

// Builds the same body for adding and updating. A form label other than kSingleForm goes out as
// MULTI, and the item ids come from product_list whichever range_type is sent.
nlohmann::json MZFullCutService::saveParameters(const MZFullCutModel& activity) {
  nlohmann::json parameters = {
      {"range_type", activity.isAllProduct ? "ALL" : "PART"},
      {"preference_type", activity.promoteForm == MZFullCutModel::kSingleForm ? "SINGLE" : "MULTI"},
      {"title", activity.title},
      {"start_at", activity.beginTime},
      {"end_at", activity.endTime},
      {"preference_rules", activity.preferenceRulesText()},
      {"specify_item_ids", activity.specifyItemIdsText()},
  };
  // This threshold must match the one in createFullCutWithFullCutModel: id 7 is sent and goes to
  // kUpdate, while id 0 is left out and goes to kAdd.
  if (activity.activity_id >= 1) parameters["activity_id"] = activity.activity_id;
  return parameters;
}

platform::Result<MZFullCutModel> MZFullCutService::activityFromReply(const nlohmann::json& reply) {
  const auto& reward = PLServiceReply::at(reply, {"response", "reward"});
  // The editor waits for this answer: a reply without the activity must still end the wait.
  if (!reward.is_object())
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonMissingKey, "the reply holds no activity");
  // The mapping fills in defaults for keys left out, so only the presence of the object had to be
  // checked before.
  auto activity = MZFullCutModel::fromDictionary(reward);
  if (!activity) return platform::Error(activity.error()).addContext("full-cut activity");
  return activity;
}

// An empty array is a good answer and gives an empty list. A single entry that fails to map fails
// the whole reply: if the third of 20 is bad, the first two are dropped too.
platform::Result<MZFullCutService::Activities> MZFullCutService::activitiesFromReply(const nlohmann::json& reply) {
  const auto& list = PLServiceReply::at(reply, {"response", "rewards"});
  Activities activities;
  // A reply without its list is no empty list: the screen says it failed.
  if (!list.is_array())
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType, "the activity list is not a list");
  for (const auto& element : list) {
    auto activity = MZFullCutModel::fromDictionary(element);
    if (!activity) return platform::Error(activity.error()).addContext("full-cut activity list");
    // Taking the value from an rvalue lets the activity be moved into the list instead of copied
    // with its tiers and goods.
    activities.push_back(std::move(activity).value());
  }
  return activities;
}

// Gifts stay raw JSON. Only their being objects is checked here, so whoever reads a key must still
// check that it is there.
platform::Result<MZFullCutService::Gifts> MZFullCutService::giftsFromReply(const nlohmann::json& reply) {
  const auto& list = PLServiceReply::at(reply, {"response", "presents"});
  Gifts gifts;
  // A reply without its list had read as a shop without gifts.
  if (!list.is_array())
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType, "the gift list is not a list");
  for (const auto& gift : list) {
    if (!gift.is_object())
      return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType, "a gift is not an object");
    gifts.push_back(gift);
  }
  return gifts;
}

// Maps the whole response object, since a goods page is a model of its own and not a bare list.
platform::Result<MZProductResponse> MZFullCutService::goodsFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZProductResponse>(PLServiceReply::at(reply, {"response"}), "full-cut goods page");
}

std::shared_ptr<platform::HttpTask> MZFullCutService::createFullCutWithFullCutModel(
    const std::shared_ptr<const MZFullCutModel>& activity, PLResultCompletion<void> block) {
  // The null test must come first, as the second test dereferences the pointer.
  if (!activity || activity->promote_list.empty()) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  // The parameters are built before the call returns, so later edits to the record do not reach
  // this request.
  return klass().call<void>(activity->activity_id >= 1 ? kUpdate : kAdd, saveParameters(*activity),
                            PLServiceReply::nothing, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZFullCutService::loadFullCutWithActivityId(
    std::int64_t activityId, PLResultCompletion<MZFullCutModel> block) {
  // Id 0 marks an activity that was not stored yet, so there is nothing to fetch.
  if (activityId == 0) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZFullCutModel>(kGet, {{"activity_id", activityId}}, activityFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZFullCutService::deleteFullCutWithActivityId(std::int64_t activityId,
                                                                                  PLResultCompletion<bool> block) {
  if (activityId == 0) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  // The block has two things to look at: the error, and the bool that tells whether the delete was
  // accepted.
  return klass().call<bool>(
      kDelete, {{"activity_id", activityId}},
      [](const nlohmann::json& reply) -> platform::Result<bool> { return PLServiceReply::isSuccess(reply); },
      std::move(block));
}

std::shared_ptr<platform::HttpTask> MZFullCutService::refreshFullCutModelListWithUseStatus(
    int state, PLResultCompletion<Activities> block) {
  // Refreshing means asking for page 1 again; nothing here remembers how far a list was loaded, so
  // the caller keeps the page number.
  return klass().call<Activities>(getAPIPathWithUseStatus(state), {{"page_no", 1}, {"page_size", kPageSize}},
                                  activitiesFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZFullCutService::loadMoreFullCutModelListWithUseStatus(
    int state, std::int64_t pageNum, PLResultCompletion<Activities> block) {
  // Pages count from 1, as the refresh above shows, so 0 can only be a page number that was not
  // set.
  if (pageNum == 0) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<Activities>(getAPIPathWithUseStatus(state), {{"page_no", pageNum}, {"page_size", kPageSize}},
                                  activitiesFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZFullCutService::loadGiftProductListWithBlock(PLResultCompletion<Gifts> block) {
  // An explicit empty object is passed because a default-made json value would be null.
  return klass().call<Gifts>(kGifts, nlohmann::json::object(), giftsFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZFullCutService::getSearchFullCutProducts(
    std::int64_t pageSize, std::int64_t pageIndex, std::int64_t activityId, const std::string& keyWord,
    PLResultCompletion<MZProductResponse> block) {
  if (keyWord.empty()) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  // Both paging values travel as text here, 20 as "20", while getProductsByTag sends them as
  // numbers.
  nlohmann::json parameters = {{"fields", kGoodsFields},
                               {"banner", ""},
                               {"page_size", std::to_string(pageSize)},
                               {"page_no", std::to_string(pageIndex)},
                               {"q", keyWord}};
  // An activity not stored yet has no id to name, so the key is left out.
  if (activityId > 0) parameters["current_activity_id"] = activityId;
  return klass().call<MZProductResponse>(kItems, parameters, goodsFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZFullCutService::getProductsByTag(const std::optional<MZTagModel>& tag,
                                                                       std::int64_t activityId, std::int64_t pageNo,
                                                                       std::int64_t pageSize,
                                                                       PLResultCompletion<MZProductResponse> block) {
  nlohmann::json parameters = {{"fields", kGoodsFields}, {"banner", ""}, {"page_size", pageSize}, {"page_no", pageNo}};
  // Without a tag the key is absent and the request names no tag at all; this operation refuses no
  // arguments.
  if (tag) parameters["tag_id"] = tag->id;
  if (activityId > 0) parameters["current_activity_id"] = activityId;
  return klass().call<MZProductResponse>(kItems, parameters, goodsFromReply, std::move(block));
}
