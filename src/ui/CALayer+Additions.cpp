/*
 * Keeps a border colour in the layer's attachments under one key and paints the border in the same
 * call, so what the getter returns is the colour last set through the storing setter.
 */
#include "ui/CALayer+Additions.h"

#include <any>

namespace {
constexpr const char* kKey = "mz.borderColorFromUIColor";
}

std::optional<platform::Color> borderColorFromUIColor(platform::Layer& layer) {
  auto& values = layer.attachments();
  auto it = values.find(kKey);
  if (it == values.end()) return std::nullopt;
  // The pointer form of any_cast yields null for another type instead of throwing, so such a value
  // reads as no colour.
  const auto* c = std::any_cast<platform::Color>(&it->second);
  return c ? std::optional<platform::Color>(*c) : std::nullopt;
}

void setBorderColorFromUIColor(platform::Layer& layer, platform::Color color) {
  layer.attachments()[kKey] = color;
  setBorderColorFromUI(layer, color);
}

void setBorderColorFromUI(platform::Layer& layer, platform::Color color) { layer.setBorderColor(color); }
