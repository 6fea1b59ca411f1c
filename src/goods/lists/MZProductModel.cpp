/*
 * Names the JSON keys that fill goods items, their pictures and the pages that carry them, and
 * joins a page's full-cut entries onto its items. Each jsonModel builds its table once, on the
 * first call, and hands out the same object afterwards. A page's table names just its own keys;
 * the items inside it have their own table, as do their tags and pictures. markFullCut works on a
 * page's two lists, so it comes after the page has been read.
 */
#include "goods/lists/MZProductModel.h"

#include <unordered_map>

const platform::JsonModel<MZProductImageModel>& MZProductImageModel::jsonModel() {
  static const auto model =
      platform::JsonModel<MZProductImageModel>("MZProductImageModel").optional("url", &MZProductImageModel::url);
  return model;
}

// An item without item_imgs gives an empty list. Positions here need not match those in item_imgs:
// of three pictures whose middle one has no url, two addresses come back, the second belonging to
// the third picture.
std::vector<std::string> MZProductModel::pictureUrls() const {
  std::vector<std::string> urls;
  if (!item_imgs) return urls;
  for (const auto& image : *item_imgs)
    if (image.url) urls.push_back(*image.url);
  return urls;
}

const platform::JsonModel<MZProductModel>& MZProductModel::jsonModel() {
  using M = MZProductModel;
  // Members that are std::optional in the class are listed with optional, the others with
  // required; keep the two in step when adding a field. checked and usedInMarket have no entry, so
  // no JSON key fills them.
  static const auto model = platform::JsonModel<M>("MZProductModel")
                                .required("num_iid", &M::num_iid)
                                .required("num", &M::num)
                                .required("sold_num", &M::sold_num)
                                .required("price", &M::price)
                                .required("post_fee", &M::post_fee)
                                .optional("delivery_template_id", &M::delivery_template_id)
                                .optional("delivery_template_fee", &M::delivery_template_fee)
                                .optional("delivery_template_name", &M::delivery_template_name)
                                .optional("purchase_right", &M::purchase_right)
                                .optional("ump_level", &M::ump_level)
                                .optional("ump_level_text", &M::ump_level_text)
                                .optional("ump_tags", &M::ump_tags)
                                .optional("ump_tags_text", &M::ump_tags_text)
                                .required("is_listing", &M::is_listing)
                                .required("is_supplier_item", &M::is_supplier_item)
                                .required("item_type", &M::item_type)
                                .required("outer_id", &M::outer_id)
                                .required("title", &M::title)
                                .required("created", &M::created)
                                .optional("share_url", &M::share_url)
                                .required("detail_url", &M::detail_url)
                                .required("pic_url", &M::pic_url)
                                .required("pic_thumb_url", &M::pic_thumb_url)
                                .optional("item_tags", &M::item_tags)
                                .required("is_lock", &M::is_lock)
                                .optional("item_imgs", &M::item_imgs);
  return model;
}

const std::shared_ptr<const platform::JsonShape>& MZProductModel::readShape() {
  static const std::shared_ptr<const platform::JsonShape> shape = [] {
    auto item = platform::jsonShapeOf<MZProductModel>();
    // The keys must be spelled as in jsonModel, since they pick the lists whose elements get a
    // shape of their own. Both are narrowed before the shape is stored as a pointer to const,
    // after which callers share it and cannot change it.
    item->narrow("item_imgs", platform::jsonShapeOf<MZProductImageModel>());
    item->narrow("item_tags", platform::jsonShapeOf<MZTagModel>());
    return item;
  }();
  return shape;
}

const platform::JsonModel<MZJoinModel>& MZJoinModel::jsonModel() {
  static const auto model = platform::JsonModel<MZJoinModel>("MZJoinModel")
                                .required("num_iid", &MZJoinModel::num_iid)
                                .required("is_join_reward", &MZJoinModel::is_join_reward);
  return model;
}

const platform::JsonModel<MZProductResponse>& MZProductResponse::jsonModel() {
  // joins may be absent, so it has to be tested before it is handed to markFullCut, which takes a
  // plain vector.
  static const auto model = platform::JsonModel<MZProductResponse>("MZProductResponse")
                                .required("total_results", &MZProductResponse::total_results)
                                .required("items", &MZProductResponse::items)
                                .optional("joins", &MZProductResponse::joins);
  return model;
}

const platform::JsonModel<MZGroupTotalModel>& MZGroupTotalModel::jsonModel() {
  // This page has no joins entry, so reading it gives nothing to mark its items with.
  static const auto model = platform::JsonModel<MZGroupTotalModel>("MZGroupTotalModel")
                                .required("total_results", &MZGroupTotalModel::total_results)
                                .required("items", &MZGroupTotalModel::items);
  return model;
}

void markFullCut(std::vector<MZProductModel>& items, const std::vector<MZJoinModel>& joins) {
  // Found by id in one pass each way: a page may hold tens of thousands of items and as many joins.
  std::unordered_map<std::int32_t, std::int32_t> firstJoin;
  firstJoin.reserve(joins.size());
  // try_emplace leaves a key that is already there alone, which is what makes the first entry win:
  // joins (5, 1) and then (5, 0) mark item 5 with 1. Plain assignment would let the last one win.
  for (const auto& join : joins) firstJoin.try_emplace(join.num_iid, join.is_join_reward);
  for (auto& item : items) {
    // A 0 is copied like any other value, so an item whose join says 0 ends up holding 0, not an
    // empty optional.
    if (auto join = firstJoin.find(item.num_iid); join != firstJoin.end()) item.usedInMarket = join->second;
  }
}
