/*
 * Loads and changes the tags of the shop and of a single customer for the tag editor. Each request
 * method refuses missing arguments where it has optional ones, then passes its parameters and a
 * matching reply reader to `call` on the shared instance. Creating tags yields the new ids as one
 * text, which is the form the method that sets a customer's tags takes. A refused call completes
 * with the argument error before the method returns, and its task is null.
 */
#include "customers/MZCustomerTagsService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

using nlohmann::json;

MZCustomerTagsService& MZCustomerTagsService::klass() {
  static MZCustomerTagsService instance;
  return instance;
}

platform::Result<MZCustomerTagsService::Tags> MZCustomerTagsService::tagsFromReply(const json& reply) {
  auto tags = platform::fromJsonArray<MZCustomerTagNewModel>(PLServiceReply::at(reply, {"response", "tags"}));
  if (!tags) return platform::Error(tags.error()).addContext("customer tags");
  return tags;
}

platform::Result<std::string> MZCustomerTagsService::tagIdsFromReply(const json& reply) {
  const auto& ids = PLServiceReply::at(reply, {"response", "tag_ids"});
  // The ids may come as text or as a bare integer, and callers get text either way: "57,58" passes
  // unchanged and 57 becomes "57". Text is not checked, so an empty one is still a success. Other
  // JSON types end in the error below.
  if (ids.is_string()) return ids.get<std::string>();
  if (ids.is_number_integer()) return std::to_string(ids.get<std::int64_t>());
  // Without the new ids the customer's tags cannot be set: the caller keeps its names.
  return PLServiceError::replyWithoutFields("tag_ids");
}

platform::Result<bool> MZCustomerTagsService::setFromReply(const json& reply) {
  // A null flag is answered as a plain no, a result holding false, so the caller sees no error in
  // that case.
  return PLServiceReply::at(reply, {"response", "is_success"}).is_null() ? false : PLServiceReply::isSuccess(reply);
}

std::shared_ptr<platform::HttpTask> MZCustomerTagsService::getAllTagsResultBlock(PLResultCompletion<Tags> resultBlock) {
  // Asks for just the two fields that MZCustomerTagNewModel requires.
  return klass().call<Tags>(kAllTags, {{"fields", json::array({"id", "name"})}}, tagsFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZCustomerTagsService::getSelectedTagsWithFansId(std::optional<std::int64_t> fansId,
                                                                                     std::optional<std::int64_t> buyerId,
                                                                                     PLResultCompletion<Tags> resultBlock) {
  // Must come before the dereferences below, as reading an empty optional is undefined behaviour.
  if (!fansId || !buyerId) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<Tags>(kCustomerTags, {{"fans_id", *fansId}, {"buyer_id", *buyerId}}, tagsFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZCustomerTagsService::addShopTagsWithName(const std::optional<std::string>& names,
                                                                               const std::optional<std::string>& limit,
                                                                               PLResultCompletion<std::string> resultBlock) {
  if (!names || !limit) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  // The one limit text fills all three conditions: with names "a,b" and limit "0,0", trades,
  // amount and points each go out as "0,0".
  return klass().call<std::string>(kAddTags, {{"name", *names}, {"trade_limit", *limit}, {"amount_limit", *limit}, {"points_limit", *limit}},
                                   tagIdsFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZCustomerTagsService::setFinalTagsWithFansId(std::optional<std::int64_t> fansId,
                                                                                  std::optional<std::int64_t> buyerId,
                                                                                  const std::optional<std::string>& tagIds,
                                                                                  const std::optional<std::string>& delTagIds,
                                                                                  PLResultCompletion<bool> resultBlock) {
  if (!fansId || !buyerId || !tagIds || !delTagIds) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  // Both id lists travel in one request, and an empty list is still sent, as a key with empty
  // text.
  return klass().call<bool>(kSetTags, {{"fans_id", *fansId}, {"buyer_id", *buyerId}, {"tag_ids", *tagIds}, {"del_tag_ids", *delTagIds}},
                            setFromReply, std::move(resultBlock));
}
