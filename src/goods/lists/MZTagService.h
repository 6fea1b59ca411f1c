#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "goods/lists/MZTagModel.h"
#include "service/MZOauthEntryService.h"

// The shop's goods groups on the gateway: read all or a page, add, rename and delete a group, take
// goods out of a group and set the groups of goods. A refused argument answers at once with the
// argument error and sends nothing.
class MZTagService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGetAll{"mzv.itemcategories.tags/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kGetPage{"mzv.itemcategories.tags/1.0.0/getpage"};
  static constexpr PLServiceEndpoint kAdd{"mzv.itemcategories.tag/1.0.0/add"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.itemcategories.tag/1.0.0/update"};
  static constexpr PLServiceEndpoint kDelete{"mzv.itemcategories.tag/1.0.0/delete"};
  static constexpr PLServiceEndpoint kDeleteGoods{"mzv.items.tag/1.0.0/delete"};
  static constexpr PLServiceEndpoint kUpdateGoodsTags{"mzv.items.update/1.0.0/tag"};
  static constexpr const char* kPageSize = "20";

  using Task = std::shared_ptr<platform::HttpTask>;

  static MZTagService& klass();

  // The groups as the server sent them (dictionaries, not models).
  static Task getTagsWithCompletionBlock(PLResultCompletion<nlohmann::json> completion);
  static Task getTagsPageDataWithPageNum(std::int32_t page, bool descOrder, PLResultCompletion<MZTagsResponse> completion);
  static Task addTagWithName(const std::optional<std::string>& name, PLResultCompletion<MZTagModel> completion);
  static Task updateTagNameWithTagId(std::int64_t tagId, const std::optional<std::string>& name,
                                     PLResultCompletion<bool> completion);
  static Task deleteTagWithTagId(std::int64_t tagId, PLResultCompletion<bool> completion);
  // `goodsIds`: ids joined with commas.
  static Task deleteTagGoodsWithTagId(std::int64_t tagId, const std::optional<std::string>& goodsIds,
                                      PLResultCompletion<bool> completion);
  static Task updateGoodsTagWithTags(const std::optional<std::string>& tagIds, const std::optional<std::string>& goodsIds,
                                     PLResultCompletion<bool> completion);

  // Reply mappers. The groups come as the reply holds them; only a list is read.
  static platform::Result<nlohmann::json> tagsFromReply(const nlohmann::json& reply);
  static platform::Result<MZTagsResponse> pageFromReply(const nlohmann::json& reply);
  static platform::Result<MZTagModel> addedTagFromReply(const nlohmann::json& reply);
};
