#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service/MZServiceEnvironment.h"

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

// A signed-in session with a token of the usual length, so the signed road signs what it would.
class BenchSession : public MZSessionReader {
 public:
  std::string token() const override { return "0123456789abcdef0123456789abcdef01234567"; }
  std::string userName() const override { return "13800000000"; }
  std::optional<std::string> teamId() const override { return "7654321"; }
  void setAndCheckTokenError(bool) override {}
};
