#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"

// Colours and pictures the goods editing screens share.
namespace MZGoodsLook {

inline platform::Color background() { return platform::Color::rgb255(243, 244, 245); }
inline platform::Color separator() { return platform::Color::rgb255(232, 233, 235); }
inline platform::Color darkText() { return platform::Color::rgb255(80, 80, 80); }
inline platform::Color greyText() { return platform::Color::rgb255(153, 153, 153); }
inline platform::Color line() { return platform::Color::rgb255(217, 217, 217); }
inline platform::Color accent() { return platform::Color::rgb255(255, 80, 80); }

// The platform's web site as the hints name it: the host of the mobile web base.
std::string webSiteDomain();

// The grouped table of a goods editing screen: grey background, light separators inset 15 pt,
// sized with its screen.
std::shared_ptr<platform::TableView> groupedTable(const platform::Rect& frame);

// A bundle picture; a missing one is logged and drawn as nothing.
std::shared_ptr<platform::Image> picture(const std::string& name);

}  // namespace MZGoodsLook
