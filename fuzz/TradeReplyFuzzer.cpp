// Goods, group, trade and return-address replies, the express company list and the cached trade texts against
// arbitrary bytes: no reader may crash, and a model that builds must write JSON that builds the same
// model again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/MZTagModel.h"
#include "orders/MZLogisticsItem.h"
#include "orders/MZOrderModel.h"
#include "orders/MZTradeNotifyModel.h"
#include "orders/Order.h"
#include "fuzz/RoundTrip.h"
#include "fuzz/QuietLog.h"
#include "platform/foundation/Log.h"
#include "shop/MZReturnAddressModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)MZLogisticsItem::listFromText(bytes);
  OrderRow row;
  row.buttonList = row.title = row.sku = row.pic_thumb_path = bytes;
  (void)Order::convertMZOrderModel(row);
  auto body = nlohmann::json::parse(bytes, nullptr, false);
  if (body.is_discarded()) return 0;
  roundTrip<MZOrderModel>(body);
  roundTrip<MZOrderCategory>(body);
  roundTrip<MZCloseReasonModel>(body);
  roundTrip<MZOrderPriceLastUpdateModel>(body);
  roundTrip<MZTradeNotifyModel>(body);
  roundTrip<MZProductResponse>(body);
  roundTrip<MZGroupTotalModel>(body);
  roundTrip<MZTagsResponse>(body);
  roundTrip<MZReturnAddressModel>(body);
  if (auto trade = platform::fromJson<MZOrderModel>(body)) {
    auto back = Order::convertMZOrderModel(Order::rowOf(*trade, MZOrderCacheCondition::forList("c", "s"), 1));
    if (back.tid != trade->tid || back.button_list.size() != trade->button_list.size()) std::abort();
  }
  return 0;
}
