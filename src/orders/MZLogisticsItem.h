#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"

// An express company a delivery can name; `nId` is the platform's id of the company.
class MZLogisticsItem {
 public:
  static constexpr const char* kResourceName = "logisticsList";

  std::int32_t nId = 0;
  std::string name;

  static const platform::JsonModel<MZLogisticsItem>& jsonModel();

  // The companies of a list's text, in its order. Entries without a usable "nid" or "name" are
  // left out (and logged); a text that is no list is an error.
  static platform::Result<std::vector<MZLogisticsItem>> listFromText(std::string_view text);
  // The companies of the bundle's "logisticsList" resource, read anew on every call.
  static platform::Result<std::vector<MZLogisticsItem>> loadBundledList();
};
