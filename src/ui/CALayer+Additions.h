#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/Layer.h"

// A border colour kept with the layer as a colour value, so layout files can set it by key and
// code can read it back; writing it also colours the border.
std::optional<platform::Color> borderColorFromUIColor(platform::Layer& layer);
void setBorderColorFromUIColor(platform::Layer& layer, platform::Color color);
// Colours the border without keeping the value.
void setBorderColorFromUI(platform::Layer& layer, platform::Color color);
