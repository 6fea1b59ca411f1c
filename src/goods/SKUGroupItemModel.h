#pragma once

#include <string>

// One choosable value of a specification dimension on the SKU screen; "全部" stands for every value.
class SKUGroupItemModel {
 public:
  static constexpr const char* kAllValues = "全部";

  std::string name;
  std::string propertyName;
  bool selected = false;
};
