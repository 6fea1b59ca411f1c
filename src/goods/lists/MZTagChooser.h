#pragma once

#include <functional>
#include <vector>

#include "goods/lists/MZTagModel.h"

// The goods-group chooser as screens built before it see it ("TagSettings"/"tagsettings" in the
// screen registry): the groups ticked at first, and where the ticked groups go on "完成". Nothing is
// saved on the server; the caller keeps the choice.
class MZTagChooser {
 public:
  static constexpr const char* kStoryboard = "TagSettings";
  static constexpr const char* kIdentifier = "tagsettings";
  using Finish = std::function<void(const std::vector<MZTagModel>& chosen)>;
  virtual ~MZTagChooser() = default;
  virtual void chooseTags(std::vector<MZTagModel> selected, Finish finish) = 0;
};
