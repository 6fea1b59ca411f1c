#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZTagModel.h"
#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/JsonShape.h"

// A picture of a goods list item. The server sends each as a dictionary; one without an address
// is kept (and skipped where addresses are collected) rather than failing the page.
class MZProductImageModel {
 public:
  std::optional<std::string> url;

  static const platform::JsonModel<MZProductImageModel>& jsonModel();
};

// A goods item as the lists show it. Equal items have the same num_iid, whatever else differs.
class MZProductModel {
 public:
  std::int32_t num_iid = 0;
  std::int32_t num = 0;
  std::int32_t sold_num = 0;
  std::string price;
  std::string post_fee;
  std::optional<std::int64_t> delivery_template_id;
  std::optional<std::string> delivery_template_fee;
  std::optional<std::string> delivery_template_name;
  std::optional<std::int64_t> purchase_right;
  std::optional<std::vector<std::int64_t>> ump_level;
  std::optional<std::vector<std::string>> ump_level_text;
  std::optional<std::vector<std::int64_t>> ump_tags;
  std::optional<std::vector<std::string>> ump_tags_text;
  bool is_listing = false;
  bool is_supplier_item = false;
  std::int32_t item_type = 0;
  std::string outer_id;
  std::string title;
  std::string created;
  std::optional<std::string> share_url;
  std::string detail_url;
  std::string pic_url;
  std::string pic_thumb_url;
  // Client-side only: ticked in batch selection.
  std::optional<bool> checked;
  std::optional<std::vector<MZTagModel>> item_tags;
  bool is_lock = false;
  // Client-side only: the page's full-cut mark for this item (see markFullCut).
  std::optional<std::int32_t> usedInMarket;
  std::optional<std::vector<MZProductImageModel>> item_imgs;

  static constexpr std::int32_t kDistributionItemType = 10;

  // The address of each picture that has one, in order.
  std::vector<std::string> pictureUrls() const;

  static const platform::JsonModel<MZProductModel>& jsonModel();
  // What `jsonModel` reads of an item's JSON, its pictures' and tags' included: a page's reading
  // builds nothing else of its items (an item's description, a picture's id and thumbnail, ...).
  static const std::shared_ptr<const platform::JsonShape>& readShape();
  friend bool operator==(const MZProductModel& a, const MZProductModel& b) { return a.num_iid == b.num_iid; }
};

// Whether an item of a page takes part in a full-cut activity.
class MZJoinModel {
 public:
  std::int32_t num_iid = 0;
  std::int32_t is_join_reward = 0;

  static const platform::JsonModel<MZJoinModel>& jsonModel();
};

// One page of goods.
class MZProductResponse {
 public:
  std::int32_t total_results = 0;
  std::vector<MZProductModel> items;
  std::optional<std::vector<MZJoinModel>> joins;

  static const platform::JsonModel<MZProductResponse>& jsonModel();
};

// One page of the goods of a group.
class MZGroupTotalModel {
 public:
  std::int64_t total_results = 0;
  std::vector<MZProductModel> items;

  static const platform::JsonModel<MZGroupTotalModel>& jsonModel();
};

// Copies each item's first matching join entry into its usedInMarket; items without one keep theirs.
void markFullCut(std::vector<MZProductModel>& items, const std::vector<MZJoinModel>& joins);
