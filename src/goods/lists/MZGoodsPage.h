#pragma once

#include <optional>
#include <string>

#include "goods/lists/MZProductModel.h"

// The goods page address for a preview: the buy button hidden through a query item, placed before
// any fragment, whatever query the address already has.
std::string MZGoodsPreviewAddress(const std::string& detailUrl);

// The goods preview page as the screens built before it see it: they make it through the screen
// registry under these names and hand it the item it acts on.
class MZGoodsPage {
 public:
  static constexpr const char* kStoryboard = "MZProductWebController";
  static constexpr const char* kIdentifier = "MZProductWebController";

  virtual ~MZGoodsPage() = default;
  virtual void setProductModel(std::optional<MZProductModel> product) = 0;
};
