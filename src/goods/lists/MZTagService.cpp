/*
 * Sends the goods-group requests and turns their replies into raw JSON, models or a success flag.
 * A method that takes arguments checks them first, then gives the endpoint, parameters, reply
 * mapper and completion to call on the one shared instance. An argument that fails the check goes
 * to refuse instead, and no request is made.
 */
#include "goods/lists/MZTagService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

// Missing and empty text count alike. Nothing is trimmed, so a single space passes as text.
bool absentOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// Runs the completion before returning, so the caller hears the error before it has the null task;
// a completion must not count on the task being stored already. T follows from the completion,
// which lets one helper serve each result type.
template <class T>
MZTagService::Task refuse(PLResultCompletion<T>& completion) {
  completion(PLServiceError::argumentError());
  return nullptr;
}

}  // namespace

MZTagService& MZTagService::klass() {
  static MZTagService instance;
  return instance;
}

platform::Result<nlohmann::json> MZTagService::tagsFromReply(const nlohmann::json& reply) {
  // A reply without its list, or with something else there, had read as a shop without groups.
  const auto& tags = PLServiceReply::at(reply, {"response", "tags"});
  // An empty array passes and means a shop with no groups; anything but an array becomes a
  // wrong-type error, so callers can tell the two apart.
  if (!tags.is_array())
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType, "the goods groups are no list");
  return tags;
}

platform::Result<MZTagsResponse> MZTagService::pageFromReply(const nlohmann::json& reply) {
  // The whole response object is the page, because total_results and tags sit side by side in it.
  return PLServiceReply::model<MZTagsResponse>(PLServiceReply::at(reply, {"response"}), "goods group page");
}

platform::Result<MZTagModel> MZTagService::addedTagFromReply(const nlohmann::json& reply) {
  // The new group lies one level deeper than a page does, under tag.
  return PLServiceReply::model<MZTagModel>(PLServiceReply::at(reply, {"response", "tag"}), "new goods group");
}

MZTagService::Task MZTagService::getTagsWithCompletionBlock(PLResultCompletion<nlohmann::json> completion) {
  return klass().call<nlohmann::json>(kGetAll, nlohmann::json::object(), tagsFromReply, std::move(completion));
}

MZTagService::Task MZTagService::getTagsPageDataWithPageNum(std::int32_t page, bool descOrder,
                                                            PLResultCompletion<MZTagsResponse> completion) {
  // Page 0 is let through; only negative numbers are refused.
  if (page < 0) return refuse(completion);
  // Size and number both travel as text: page 2 in ascending order sends page_size "20", page_no
  // "2" and order_by "created:asc".
  const nlohmann::json parameters = {{"page_size", kPageSize},
                                     {"page_no", std::to_string(page)},
                                     {"order_by", descOrder ? "created:desc" : "created:asc"}};
  return klass().call<MZTagsResponse>(kGetPage, parameters, pageFromReply, std::move(completion));
}

MZTagService::Task MZTagService::addTagWithName(const std::optional<std::string>& name,
                                                PLResultCompletion<MZTagModel> completion) {
  // Past this check name holds a value, which the dereference below relies on.
  if (absentOrEmpty(name)) return refuse(completion);
  return klass().call<MZTagModel>(kAdd, {{"name", *name}}, addedTagFromReply, std::move(completion));
}

MZTagService::Task MZTagService::updateTagNameWithTagId(std::int64_t tagId, const std::optional<std::string>& name,
                                                        PLResultCompletion<bool> completion) {
  // An id of 0 is accepted here and in both deletes. The reply yields only a bool, so the caller
  // has to put the new name into its own copy of the group.
  if (tagId < 0 || absentOrEmpty(name)) return refuse(completion);
  return klass().call<bool>(kUpdate, {{"tag_id", tagId}, {"name", *name}}, PLServiceReply::success, std::move(completion));
}

MZTagService::Task MZTagService::deleteTagWithTagId(std::int64_t tagId, PLResultCompletion<bool> completion) {
  if (tagId < 0) return refuse(completion);
  return klass().call<bool>(kDelete, {{"tag_id", tagId}}, PLServiceReply::success, std::move(completion));
}

MZTagService::Task MZTagService::deleteTagGoodsWithTagId(std::int64_t tagId, const std::optional<std::string>& goodsIds,
                                                         PLResultCompletion<bool> completion) {
  // The ids are sent as given: "11,12" is neither split nor checked beyond being non-empty.
  if (tagId < 0 || absentOrEmpty(goodsIds)) return refuse(completion);
  return klass().call<bool>(kDeleteGoods, {{"tag_id", tagId}, {"num_iids", *goodsIds}}, PLServiceReply::success,
                            std::move(completion));
}

MZTagService::Task MZTagService::updateGoodsTagWithTags(const std::optional<std::string>& tagIds,
                                                        const std::optional<std::string>& goodsIds,
                                                        PLResultCompletion<bool> completion) {
  // Both lists must have text, so an empty tagIds cannot be used to clear the groups of goods.
  if (absentOrEmpty(tagIds) || absentOrEmpty(goodsIds)) return refuse(completion);
  return klass().call<bool>(kUpdateGoodsTags, {{"tag_ids", *tagIds}, {"num_iids", *goodsIds}}, PLServiceReply::success,
                            std::move(completion));
}
