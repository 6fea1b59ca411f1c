#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// A goods group ("tag") of the shop. Type 0 is a group the merchant made; any other type is one
// the platform keeps for every shop.
class MZTagModel {
 public:
  static constexpr const char* kHiddenInListName = "列表中隐藏";
  static constexpr const char* kHiddenInListPrompt = "此类商品将在商品列表中隐藏";

  std::int64_t id = 0;
  std::string name;
  std::string created{};
  std::string tag_url{};
  std::optional<std::string> share_url{};
  std::int32_t item_num = 0;
  std::int32_t type = 0;
  std::optional<std::string> prompt{};

  static const platform::JsonModel<MZTagModel>& jsonModel();

  // Gives the platform's hidden-in-list group its hint; false (and no change) for any other group.
  bool setPromptForSysHiddenTag();
  // Same group as shown: id, prompt, created, tag_url, type and name (not the count or the link).
  bool isSameTag(const MZTagModel* other) const;
  bool isEqualToID(std::int64_t other) const { return other == id; }
  bool isSystem() const { return type != 0; }
};

// One page of groups.
class MZTagsResponse {
 public:
  std::int32_t total_results = 0;
  std::vector<MZTagModel> tags;

  static const platform::JsonModel<MZTagsResponse>& jsonModel();
};
