#pragma once

#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// One property of a SKU's specification: its name (a colour or size label) and the chosen value.
class SKUItemModel {
 public:
  std::optional<std::string> name;
  std::optional<std::string> value;

  static const platform::JsonModel<SKUItemModel>& jsonModel() {
    static const auto model = platform::JsonModel<SKUItemModel>("SKUItemModel")
                                  .optional("k", &SKUItemModel::name)
                                  .optional("v", &SKUItemModel::value);
    return model;
  }
};
