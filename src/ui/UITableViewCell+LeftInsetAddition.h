#pragma once

#include <optional>

#include "platform/ui/TableViewCell.h"

// Two optional per-cell settings, kept with each cell: the left layout margin the cell reports
// (sparatorX) and the left edge its image and title are moved to after the standard layout
// (space2Left). Both are read in single precision.
std::optional<float> sparatorX(platform::TableViewCell& cell);
void setSparatorX(platform::TableViewCell& cell, std::optional<float> x);
std::optional<float> space2Left(platform::TableViewCell& cell);
void setSpace2Left(platform::TableViewCell& cell, std::optional<float> x);

// The step after a cell's standard layout: with an image, image and title move together so the
// image starts at space2Left; without one, the title starts there.
void applyLeftInsetAddition(platform::TableViewCell& cell);
// (0, sparatorX, 0, 0) when set; none lets the cell answer its own margins.
std::optional<platform::EdgeInsets> leftInsetLayoutMargins(const platform::TableViewCell& cell);

// Gives every cell both settings. Once per process; later calls change nothing.
void installLeftInsetAddition();
