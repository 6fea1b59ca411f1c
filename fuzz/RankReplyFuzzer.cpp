// The ranking replies and the list texts inside them against arbitrary bytes: no reader may crash,
// a list text reads only as a list of objects, and every number read is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/QuietLog.h"
#include "stats/MZRankReplies.h"

namespace {

void readRows(const std::optional<std::string>& text) {
  auto rows = MZRankReplies::rowsFromText(text);
  if (!rows) return;
  for (const auto& row : *rows) {
    if (!row.is_object()) std::abort();
    for (const char* key : {"pv", "uv", "value", "expose_pv", "goods_inbuy_pv"}) {
      if (!std::isfinite(MZRankValue::doubleValue(row, key))) std::abort();
      (void)MZRankValue::integerValue(row, key);
    }
  }
  MZRankValue::sortDescending(*rows, "pv");
  (void)MZRankValue::maximum(*rows, "uv");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  readRows(bytes);
  auto body = nlohmann::json::parse(bytes, nullptr, false);
  if (body.is_discarded()) return 0;
  for (const char* key : {"type_list", "region_list"}) {
    if (auto text = MZRankReplies::textFromReply(body, key); text && *text) readRows(**text);
  }
  if (auto goods = MZRankReplies::productsFromReply(body); goods && *goods) {
    readRows((*goods)->buy_sort);
    readRows((*goods)->expose_sort);
    readRows((*goods)->view_sort);
  }
  if (auto days = MZRankReplies::dailyFromReply(body); days && *days) {
    for (const auto& day : **days) {
      if (!day.is_object()) std::abort();
      (void)MZRankValue::text(day, "detail_url");
    }
  }
  return 0;
}
