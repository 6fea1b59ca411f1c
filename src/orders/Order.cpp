/*
 * Flattens a trade into one cache row and builds a trade again from such a row. rowOf takes the
 * list key from the cache condition and writes the items as three JSON lists that run in step, one
 * entry per item. convertMZOrderModel pairs those lists up again by position, so they must be
 * written in the same item order. Damaged JSON costs the buttons or items it held, while the plain
 * fields still come back.
 */
#include "orders/Order.h"

#include <cstdlib>

#include "platform/foundation/Log.h"

namespace {

// A JSON list text of the items' values, pretty-printed as stored.
template <class F>
std::string itemTexts(const MZOrderModel& trade, F field) {
  // An item with an empty text still adds an entry, so entry i belongs to item i in each of the
  // stored lists.
  auto list = nlohmann::json::array();
  for (const auto& item : trade.orders) list.push_back(field(item));
  return list.dump(2);
}

// Parsing runs without exceptions, so unreadable text or JSON that is not a list gives no texts.
// An entry that is not a string becomes an empty text instead of being dropped, which keeps later
// entries at their index: ["a", null, "c"] reads as "a", "", "c".
std::vector<std::string> textsOf(const std::string& stored) {
  std::vector<std::string> out;
  auto list = nlohmann::json::parse(stored, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return out;
  for (const auto& v : list) out.push_back(v.is_string() ? v.get<std::string>() : std::string());
  return out;
}

}  // namespace

const platform::StoreRecord<OrderRow>& Order::record() {
  using R = OrderRow;
  // Built on the first call and shared by later ones. All three indexes start with team_id.
  static const auto record = platform::StoreRecord<R>(kEntityName)
                                 .attribute("team_id", &R::team_id)
                                 .attribute("state", &R::state)
                                 .attribute("category", &R::category)
                                 .attribute("fans_id", &R::fans_id)
                                 .attribute("fans_type", &R::fans_type)
                                 .attribute("buyer_id", &R::buyer_id)
                                 .attribute("fans_nickname", &R::fans_nickname)
                                 .attribute("tid", &R::tid)
                                 .attribute("type", &R::type)
                                 .attribute("num", &R::num)
                                 .attribute("feedback_num", &R::feedback_num)
                                 .attribute("payment", &R::payment)
                                 .attribute("post_fee", &R::post_fee)
                                 .attribute("created", &R::created)
                                 .attribute("pay_time", &R::pay_time)
                                 .attribute("status_str", &R::status_str)
                                 .attribute("buy_way_str", &R::buy_way_str)
                                 .attribute("trade_memo", &R::trade_memo)
                                 .attribute("buttonList", &R::buttonList)
                                 .attribute("title", &R::title)
                                 .attribute("sku", &R::sku)
                                 .attribute("pic_thumb_path", &R::pic_thumb_path)
                                 .index({"team_id", "category", "state"})
                                 .index({"team_id", "fans_id", "buyer_id"})
                                 .index({"team_id", "tid"});
  return record;
}

std::string Order::getFansIdWithOrderModel(const MZOrderModel& trade) {
  const auto& id = trade.fans_info.fans_id;
  // The number serves the sign test alone, and the text itself is returned: "-3" gives "0", "42"
  // stays "42". Text without a leading number counts as 0, so an empty id is returned empty.
  return std::strtoll(id.c_str(), nullptr, 10) < 0 ? "0" : id;
}

OrderRow Order::rowOf(const MZOrderModel& trade, const MZOrderCacheCondition& condition, std::int64_t teamId) {
  OrderRow row;
  row.team_id = teamId;
  // State and category are those of the page being cached, not of the trade, so one trade kept
  // under two list pages makes two different rows.
  row.state = condition.state;
  row.category = condition.category;
  row.fans_id = getFansIdWithOrderModel(trade);
  row.fans_type = trade.fans_info.fans_type;
  row.buyer_id = trade.fans_info.buyer_id;
  row.fans_nickname = trade.fans_info.fans_nickname;
  row.tid = trade.tid;
  row.type = trade.type;
  row.num = trade.num;
  row.feedback_num = trade.feedback_num;
  row.payment = trade.payment;
  row.post_fee = trade.post_fee;
  row.created = trade.created;
  row.pay_time = trade.pay_time;
  row.status_str = trade.status_str;
  row.buy_way_str = trade.buy_way_str;
  row.trade_memo = trade.trade_memo;
  row.buttonList = platform::toJsonArray(trade.button_list).dump(2);
  row.title = itemTexts(trade, [](const MZOrderProductModel& i) { return i.title; });
  row.sku = itemTexts(trade, [](const MZOrderProductModel& i) { return i.sku_properties_name; });
  row.pic_thumb_path = itemTexts(trade, [](const MZOrderProductModel& i) { return i.pic_thumb_path; });
  return row;
}

MZOrderModel Order::convertMZOrderModel(const OrderRow& row) {
  MZOrderModel trade;
  trade.tid = row.tid;
  trade.num = row.num;
  trade.feedback_num = row.feedback_num;
  trade.payment = row.payment;
  trade.status_str = row.status_str;
  trade.created = row.created;
  trade.pay_time = row.pay_time;
  trade.post_fee = row.post_fee;
  trade.trade_memo = row.trade_memo;
  trade.buy_way_str = row.buy_way_str;
  trade.type = row.type;
  // An id stored empty comes back as "0", so a trade can differ here from the one rowOf was given.
  trade.fans_info.fans_id = row.fans_id.empty() ? "0" : row.fans_id;
  trade.fans_info.buyer_id = row.buyer_id.empty() ? "0" : row.buyer_id;
  trade.fans_info.fans_type = row.fans_type;
  trade.fans_info.fans_nickname = row.fans_nickname;
  auto buttons = nlohmann::json::parse(row.buttonList, nullptr, false);
  if (buttons.is_array()) {
    for (const auto& element : buttons) {
      // A button that cannot be read is skipped, and those after it move up one place in
      // button_list.
      auto button = platform::fromJson<MZServerCustomPageModel>(element);
      if (button) {
        trade.button_list.push_back(std::move(button).value());
      } else {
        platform::logWarning("cached trade " + row.tid + ": button left out: " + button.error().describe());
      }
    }
  }
  const auto titles = textsOf(row.title), skus = textsOf(row.sku), pictures = textsOf(row.pic_thumb_path);
  // Stopping at the shortest list keeps the indexing below in range. Lists of 3, 3 and 2 texts
  // give two items, and one unreadable list gives none.
  const auto count = std::min({titles.size(), skus.size(), pictures.size()});
  for (std::size_t i = 0; i < count; ++i) {
    MZOrderProductModel item;
    item.title = titles[i];
    item.sku_properties_name = skus[i];
    item.pic_thumb_path = pictures[i];
    trade.orders.push_back(std::move(item));
  }
  return trade;
}
