#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Twenty goods, about 2 KB: the size of a list page, the reply the request benchmarks carry.
inline nlohmann::json sampleListReply() {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 20; ++i) {
    items.push_back({{"item_id", 100000 + i},
                     {"title", "商品 " + std::to_string(i)},
                     {"price", "99.00"},
                     {"quantity", 12},
                     {"pic_url", "https://img.example/" + std::to_string(i) + ".jpg"}});
  }
  return {{"response", {{"count", 20}, {"items", items}}}};
}
