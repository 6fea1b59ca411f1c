#pragma once

#include <memory>
#include <string>
#include <vector>

#include "goods/SKUGroupItemModel.h"

// One specification dimension of the SKU screen's filter bar, with its values.
class SKUGroupModel {
 public:
  std::string name;
  std::vector<std::shared_ptr<SKUGroupItemModel>> propertyArray;

  // The first selected value, or none.
  std::shared_ptr<SKUGroupItemModel> selectedItem() const {
    for (const auto& item : propertyArray) {
      if (item && item->selected) return item;
    }
    return nullptr;
  }
};
