#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/IndexPath.h"

namespace platform {

// A button revealed by swiping a row.
struct TableViewRowAction {
  enum class Style { Default, Destructive, Normal };
  Style style = Style::Default;
  std::string title;
  std::optional<Color> backgroundColor;
  std::function<void(const TableViewRowAction&, IndexPath)> handler;
};

}  // namespace platform
