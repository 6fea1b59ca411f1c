#pragma once

#include "platform/ui/TableView.h"

// A screen-sized grey filler above a list's first row, seen when the list is pulled down past its
// top. Added once; later calls find it by its tag.
inline constexpr long kTableTopViewTag = 1768554;
void addTableTopView(platform::TableView& tableView);
