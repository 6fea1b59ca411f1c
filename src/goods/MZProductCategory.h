/*
 * Holds one node of a category tree and the table that maps its JSON fields onto it; child nodes
 * hang below it by shared pointer, so holding a node keeps its whole subtree alive.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// One category of the platform's goods category tree.
class MZProductCategory {
 public:
  std::int64_t cid = 0;
  bool is_parent = false;
  std::string name;
  std::int64_t parent_cid = 0;
  // An unset optional and an empty list are distinct values; test for presence before walking the
  // children.
  std::optional<std::vector<std::shared_ptr<MZProductCategory>>> sub_categories;

  static const platform::JsonModel<MZProductCategory>& jsonModel() {
    static const auto model = platform::JsonModel<MZProductCategory>("MZProductCategory")
                                  .required("cid", &MZProductCategory::cid)
                                  .required("is_parent", &MZProductCategory::is_parent)
                                  .required("name", &MZProductCategory::name)
                                  .required("parent_cid", &MZProductCategory::parent_cid)
                                  .optional("sub_categories", &MZProductCategory::sub_categories);
    return model;
  }
};
