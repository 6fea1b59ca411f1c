/*
 * Maps a goods group's id and name from JSON through one description, built on first use and
 * shared afterwards; the id is required, the name optional.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// A goods group (tag) of the shop.
class MZTagModel {
 public:
  std::int64_t id = 0;
  std::string name;

  static const platform::JsonModel<MZTagModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZTagModel>("MZTagModel")
                                  .required("id", &MZTagModel::id)
                                  .optional("name", &MZTagModel::name);
    return model;
  }
};
