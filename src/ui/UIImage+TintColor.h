#pragma once

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

// A new image of the same size in points, at the screen's scale, whose shape is the colour: every
// pixel keeps its alpha and takes the colour, so a transparent picture stays transparent.
std::shared_ptr<platform::Image> tintedImageWithColor(const platform::Image& image, platform::Color color);
