/*
 * Offers static operations that each start at most one request through the shared instance and
 * answer through a completion block. The returned task belongs to that request; it is null when
 * the arguments were refused. Parameter builders and reply readers are public as well, and the
 * operations pass the readers on to interpret what comes back. Paging is the caller's work: one
 * list operation fetches the first page, the other a page given by number.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/MZTagModel.h"
#include "marketing/MZFullCutModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The full-cut activities' road to the gateway: one activity, the lists by state, the goods pages
// of the goods chooser and the shop's ongoing gifts. A call refused for a missing argument sends
// nothing and answers the argument error at once.
class MZFullCutService : public MZOauthEntryService {
 public:
  // The paths are string literals and so live as long as the program, which an endpoint needs
  // because it keeps only a view of its path.
  static constexpr PLServiceEndpoint kAdd{"mzv.ump.reward/1.0.0/add"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.ump.reward/1.0.0/update"};
  static constexpr PLServiceEndpoint kGet{"mzv.ump.reward/1.0.0/get"};
  static constexpr PLServiceEndpoint kDelete{"mzv.ump.reward/1.0.0/delete"};
  // This path and the next two differ only in the state they name; getAPIPathWithUseStatus picks
  // among them.
  static constexpr PLServiceEndpoint kOngoing{"mzv.ump.rewards.ongoing/1.0.0/get"};
  static constexpr PLServiceEndpoint kUnstarted{"mzv.ump.rewards.unstarted/1.0.0/get"};
  static constexpr PLServiceEndpoint kFinished{"mzv.ump.rewards.finished/1.0.0/get"};
  static constexpr PLServiceEndpoint kGifts{"mzv.ump.presents.ongoing/1.0.0/all"};
  static constexpr PLServiceEndpoint kItems{"mzv.ump.reward.items/1.0.0/get"};

  // List states: 0 not started, 1 ongoing, 2 (and above) finished.
  static constexpr int kStateUnstarted = 0;
  static constexpr int kStateOngoing = 1;
  // The path choice never compares against this value: finished is what remains when the state is
  // neither of the other two.
  static constexpr int kStateFinished = 2;
  // Refresh and load-more must share one size. With 20, page 2 follows on the first 20 entries;
  // with differing sizes, entries would be repeated or skipped. The goods pages take their size
  // from the caller instead.
  static constexpr std::int64_t kPageSize = 20;
  // The adjacent literals join into one string, so each line but the last must end in a comma;
  // without it, "is_listing" and "is_lock" would fuse into one unknown field.
  static constexpr const char* kGoodsFields =
      "num_iid,num,sold_num,price,post_fee,outer_id,title,created,detail_url,pic_thumb_url,pic_url,is_listing,"
      "is_lock,item_tags,share_url,is_supplier_item,item_type,item_imgs,delivery_template_fee,delivery_template_id,"
      "delivery_template_name,post_type,purchase_right,ump_level,ump_tags,ump_level_text,ump_tags_text";

  using Activities = std::vector<MZFullCutModel>;
  using Gifts = std::vector<nlohmann::json>;

  static MZFullCutService& klass();

  // Adds an activity without an id, updates one with an id. A record without tiers is refused:
  // the tier text would be empty.
  static std::shared_ptr<platform::HttpTask> createFullCutWithFullCutModel(
      const std::shared_ptr<const MZFullCutModel>& activity, PLResultCompletion<void> block);
  // Id 0 is refused, as it is for the delete below.
  static std::shared_ptr<platform::HttpTask> loadFullCutWithActivityId(std::int64_t activityId,
                                                                       PLResultCompletion<MZFullCutModel> block);
  // Answers whether the platform accepted the delete.
  static std::shared_ptr<platform::HttpTask> deleteFullCutWithActivityId(std::int64_t activityId,
                                                                         PLResultCompletion<bool> block);
  // Always asks for page 1, so its answer is meant to replace a list and not to extend it.
  static std::shared_ptr<platform::HttpTask> refreshFullCutModelListWithUseStatus(int state,
                                                                                  PLResultCompletion<Activities> block);
  // Page 0 is refused; the first call after a refresh would pass 2.
  static std::shared_ptr<platform::HttpTask> loadMoreFullCutModelListWithUseStatus(int state, std::int64_t pageNum,
                                                                                   PLResultCompletion<Activities> block);
  static std::shared_ptr<platform::HttpTask> loadGiftProductListWithBlock(PLResultCompletion<Gifts> block);
  static PLServiceEndpoint getAPIPathWithUseStatus(int state);
  // The size comes before the index here, but getProductsByTag takes the page number before the
  // size. Both are plain integers, so a swap compiles without complaint. An empty keyword is
  // refused.
  static std::shared_ptr<platform::HttpTask> getSearchFullCutProducts(std::int64_t pageSize, std::int64_t pageIndex,
                                                                      std::int64_t activityId,
                                                                      const std::string& keyWord,
                                                                      PLResultCompletion<MZProductResponse> block);
  static std::shared_ptr<platform::HttpTask> getProductsByTag(const std::optional<MZTagModel>& tag,
                                                              std::int64_t activityId, std::int64_t pageNo,
                                                              std::int64_t pageSize,
                                                              PLResultCompletion<MZProductResponse> block);

  // Request parameters and reply readers, pure.
  static nlohmann::json saveParameters(const MZFullCutModel& activity);
  // The readers report an error when the expected object or list is absent, so a block can tell a
  // failed reply from an empty one.
  static platform::Result<MZFullCutModel> activityFromReply(const nlohmann::json& reply);
  static platform::Result<Activities> activitiesFromReply(const nlohmann::json& reply);
  static platform::Result<Gifts> giftsFromReply(const nlohmann::json& reply);
  static platform::Result<MZProductResponse> goodsFromReply(const nlohmann::json& reply);
};
