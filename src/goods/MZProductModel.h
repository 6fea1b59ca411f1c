/*
 * Describes goods lists as plain data, each type paired with a table that maps JSON keys to its
 * fields. A page holds its items by value, and an item holds its pictures by value, so copying a
 * page copies everything beneath it. The full page and the group page share the same item type, so
 * a change to an item's mapping reaches both. The tables are function-local statics: each is built
 * on the first call and then shared by reference for the rest of the run.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// A picture of a goods list item.
class MZProductImageModel {
 public:
  std::string url;

  static const platform::JsonModel<MZProductImageModel>& jsonModel() {
    static const auto model =
        platform::JsonModel<MZProductImageModel>("MZProductImageModel").required("url", &MZProductImageModel::url);
    return model;
  }
};

// A goods item as the lists show it.
class MZProductModel {
 public:
  std::int32_t num_iid = 0;
  std::string title;
  // Kept as text, so it must be parsed before any arithmetic or comparison by amount.
  std::string price;
  std::optional<std::string> share_url;
  std::string detail_url;
  std::string pic_url;
  std::string pic_thumb_url;
  // Check for presence before use: unset is a different state from an empty list.
  std::optional<std::vector<MZProductImageModel>> item_imgs;

  static const platform::JsonModel<MZProductModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZProductModel>("MZProductModel")
                                  .required("num_iid", &MZProductModel::num_iid)
                                  .required("title", &MZProductModel::title)
                                  .required("price", &MZProductModel::price)
                                  .optional("share_url", &MZProductModel::share_url)
                                  .required("detail_url", &MZProductModel::detail_url)
                                  .required("pic_url", &MZProductModel::pic_url)
                                  .required("pic_thumb_url", &MZProductModel::pic_thumb_url)
                                  .optional("item_imgs", &MZProductModel::item_imgs);
    return model;
  }
};

// A page of goods.
class MZProductResponse {
 public:
  std::int64_t total_results = 0;
  std::vector<MZProductModel> items;
  // Left as generic JSON: this type gives its contents no shape, so a reader has to check what is
  // there.
  std::optional<nlohmann::json> joins;

  static const platform::JsonModel<MZProductResponse>& jsonModel() {
    static const auto model = platform::JsonModel<MZProductResponse>("MZProductResponse")
                                  .required("total_results", &MZProductResponse::total_results)
                                  .required("items", &MZProductResponse::items)
                                  .optional("joins", &MZProductResponse::joins);
    return model;
  }
};

// A page of the goods of one group.
class MZGroupTotalModel {
 public:
  std::int64_t total_results = 0;
  std::vector<MZProductModel> items;

  static const platform::JsonModel<MZGroupTotalModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZGroupTotalModel>("MZGroupTotalModel")
                                  .required("total_results", &MZGroupTotalModel::total_results)
                                  .required("items", &MZGroupTotalModel::items);
    return model;
  }
};
