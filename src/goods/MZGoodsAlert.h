#pragma once

#include <functional>
#include <optional>
#include <string>

// The goods screens' alerts: an empty title, a message, the cancel button and at most one other.
// They show over modal screens too, which the shared alert's presenter does not reach.
namespace MZGoodsAlert {

void show(const std::string& message, const std::string& cancel, const std::optional<std::string>& other = std::nullopt,
          std::function<void()> onOther = {}, std::function<void()> onCancel = {});

}  // namespace MZGoodsAlert
