#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ViewController.h"

// The goods edit form, opened by storyboard name and identifier in its own navigation; its first
// screen takes the form's kind (0 new, 1 edit) and the goods id.
namespace MZGoodsEditForm {
inline constexpr const char* kStoryboard = "CreateProduct";
inline constexpr const char* kIdentifier = "createproduct";
inline constexpr std::int64_t kNewGoods = 0;
inline constexpr std::int64_t kEditGoods = 1;

// Presents the form modally over `from`; false when no form is registered.
bool present(platform::ViewController& from, std::int64_t goodViewType, const std::string& goodId);
}  // namespace MZGoodsEditForm
