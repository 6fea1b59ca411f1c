/*
 * Stores a layer's animations as one table among its attachments, created by the first add and
 * dropped whole on removal, so reading a layer without the table gives an empty list.
 */
#include "platform/ui/LayerAnimation.h"

#include <any>
#include <map>
#include <utility>

namespace platform {

namespace {

constexpr const char* kAttachment = "platform.animations";
using Table = std::map<std::string, LayerAnimation>;

}  // namespace

void addAnimation(Layer& layer, const std::string& key, LayerAnimation animation) {
  auto& slot = layer.attachments()[kAttachment];
  if (!slot.has_value()) slot = Table{};
  std::any_cast<Table&>(slot)[key] = std::move(animation);
}

std::vector<std::pair<std::string, LayerAnimation>> animations(Layer& layer) {
  const auto found = layer.attachments().find(kAttachment);
  if (found == layer.attachments().end()) return {};
  // Throws std::bad_any_cast if a value of another type was stored under this key.
  const auto& table = std::any_cast<const Table&>(found->second);
  // The result is a copy, sorted by key.
  return {table.begin(), table.end()};
}

void removeAllAnimations(Layer& layer) { layer.attachments().erase(kAttachment); }

}  // namespace platform
