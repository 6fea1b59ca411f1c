/*
 * Turns each trade operation into a gateway call: it checks the arguments, builds the JSON
 * parameters, and passes an endpoint, a reply mapper and the completion to the shared instance.
 * For lists by category or buyer, page 1 wraps the completion in up to two layers. A server page
 * is first saved as the cached first page, then held until the older cached page has been handed
 * over, and only then reaches the caller. Later pages, searches and lists by given parameters go
 * straight to the caller.
 */
#include "orders/MZOrderService.h"

#include <algorithm>
#include <cctype>

#include "orders/CoreDataManagerOrder.h"
#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

using Task = MZOrderService::Task;

// Answers the completion before returning, so the caller hears of the error before it gets the
// null task.
template <class T>
Task refuse(PLResultCompletion<T>& completion) {
  completion(PLServiceError::argumentError());
  return nullptr;
}

// Reads a flag sent as a boolean, number or text: true, 2 and "YES" count as true, while "2",
// "on", null, arrays and objects count as false.
bool truthOf(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    auto text = value.get<std::string>();
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can have in non-ASCII text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true" || text == "yes" || text == "1";
  }
  return false;
}

// Mapper for operations whose reply has nothing to read: a reply that gets this far counts as
// success.
platform::Result<bool> accepted(const nlohmann::json&) { return true; }

// A successful page 1 replaces the cached first page of its list before the caller hears of it. A
// dropped call drops the caller's completion with it.
PLResultCompletion<MZTradePage> storingFirstPage(std::int32_t page, const MZOrderCacheCondition& condition,
                                                 PLResultCompletion<MZTradePage> completion) {
  if (page != 1) return completion;
  // A shared_ptr runs its deleter even when it holds null. The returned callback owns this one, so
  // the deleter fires when the last copy of the callback is gone, called or not.
  std::shared_ptr<void> dropWithIt(nullptr, [completion](void*) { completion.abandon(); });
  return {[condition, completion, dropWithIt](platform::Result<MZTradePage> reply) {
            if (reply) CoreDataManagerOrder::saveOrderArray(reply->trades, condition);
            completion(std::move(reply));
          },
          "trade first page"};
}

// The cached first page goes to `cached` before the server's page reaches the completion, whichever
// arrives first: a list never shows the older page over the newer one.
PLResultCompletion<MZTradePage> afterCachedFirstPage(const MZOrderCacheCondition& condition,
                                                     MZOrderService::CachedTrades cached,
                                                     PLResultCompletion<MZTradePage> completion) {
  if (!cached) return completion;
  // State shared by the cache read and the server call, which may finish in either order.
  // cachedDone opens the gate, waiting parks a page that came too early, and answered tells the
  // drop guard that the server has replied.
  struct Gate {
    bool cachedDone = false;
    bool answered = false;
    std::optional<platform::Result<MZTradePage>> waiting;
    PLResultCompletion<MZTradePage> completion;
  };
  auto gate = std::make_shared<Gate>();
  gate->completion = completion;
  CoreDataManagerOrder::readOrdersWithLimit(
      MZOrderService::kPageSize, condition,
      {[cached, gate](platform::Result<std::vector<MZOrderModel>> trades) {
         // An unreadable cache is logged and handed over as an empty list, so `cached` runs either
         // way and the gate still opens.
         if (!trades) platform::logError("cached trades unreadable: " + trades.error().describe());
         cached(trades ? std::move(trades).value() : std::vector<MZOrderModel>{});
         // Set after `cached` returns: a server page arriving while it runs is parked and goes out
         // on the next line.
         gate->cachedDone = true;
         if (gate->waiting) gate->completion(std::move(*gate->waiting));
       },
       "cached trade page"});
  std::shared_ptr<void> dropWithIt(nullptr, [gate](void*) {
    // A parked page outlives the server callback, so without this check dropping that callback
    // would abandon a completion that still waits for the cache read.
    if (!gate->answered) gate->completion.abandon();
  });
  return {[gate, dropWithIt](platform::Result<MZTradePage> page) {
            gate->answered = true;
            if (gate->cachedDone) return gate->completion(std::move(page));
            gate->waiting = std::move(page);
          },
          "trade first page after the cached one"};
}

template <class T>
platform::Result<std::vector<T>> listAt(const nlohmann::json& reply, std::string_view key, const char* what) {
  // Takes the array found under "response" and the key; `what` is added to an error to tell which
  // list failed to map.
  auto list = platform::fromJsonArray<T>(PLServiceReply::at(reply, {"response", key}));
  if (!list) return platform::Error(list.error()).addContext(what);
  return list;
}

}  // namespace

MZOrderService& MZOrderService::klass() {
  static MZOrderService instance;
  return instance;
}

nlohmann::json MZOrderService::listParameters(std::int32_t page, std::int32_t pageSize) {
  return {{"fields", kTradeFields}, {"page_size", pageSize}, {"use_has_next", 1}, {"page_no", page}};
}

platform::Result<MZTradePage> MZOrderService::pageFromReply(const nlohmann::json& reply) {
  MZTradePage page;
  MZ_TRY(page.trades, listAt<MZOrderModel>(reply, "trades", "trade page"));
  page.has_next = truthOf(PLServiceReply::at(reply, {"response", "has_next"}));
  return page;
}

platform::Result<std::vector<MZOrderCategory>> MZOrderService::categoriesFromReply(const nlohmann::json& reply) {
  return listAt<MZOrderCategory>(reply, "categories", "trade categories");
}

platform::Result<std::vector<MZCloseReasonModel>> MZOrderService::closeReasonsFromReply(const nlohmann::json& reply) {
  return listAt<MZCloseReasonModel>(reply, "close_reasons", "close reasons");
}

platform::Result<MZOrderModel> MZOrderService::detailFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZOrderModel>(PLServiceReply::at(reply, {"response", "trade"}), "trade detail");
}

platform::Result<MZOrderPriceLastUpdateModel> MZOrderService::lastPriceUpdateFromReply(const nlohmann::json& reply) {
  // The model is read from the response object itself, not from a key below it as the trade detail
  // is.
  return PLServiceReply::model<MZOrderPriceLastUpdateModel>(PLServiceReply::at(reply, {"response"}), "last price change");
}

platform::Result<bool> MZOrderService::deliveryFromReply(const nlohmann::json& reply) {
  // value() throws on anything but an object, hence the check first. A missing is_success becomes
  // null and so false. A delivery the gateway did not confirm is thus a successful result holding
  // false, and callers must look at the value as well as at the error.
  const auto& shipping = PLServiceReply::at(reply, {"response", "shipping"});
  return shipping.is_object() && truthOf(shipping.value("is_success", nlohmann::json()));
}

Task MZOrderService::getTradeListWithCategory(const std::optional<std::string>& category,
                                              const std::optional<std::string>& status, std::int32_t page,
                                              CachedTrades cached, PLResultCompletion<MZTradePage> completion) {
  // Checked here as well as in the overload below, because the cache condition dereferences both
  // before that overload is reached.
  if (!category || !status) return refuse(completion);
  if (page == 1) {
    // The gate goes on first and the overload below adds the saving layer around it, so a server
    // page is stored, then gated, then given to the caller. The cache read starts here, before the
    // request is sent.
    completion = afterCachedFirstPage(MZOrderCacheCondition::forList(*category, *status), std::move(cached),
                                      std::move(completion));
  }
  return getTradeListWithCategory(category, status, page, kPageSize, std::move(completion));
}

Task MZOrderService::getTradeListWithCategory(const std::optional<std::string>& category,
                                              const std::optional<std::string>& status, std::int32_t page,
                                              std::int32_t pageSize, PLResultCompletion<MZTradePage> completion) {
  if (!category || !status) return refuse(completion);
  auto parameters = listParameters(page, pageSize);
  parameters["status"] = *status;
  parameters["type"] = *category;
  return klass().call<MZTradePage>(
      kTrades, parameters, pageFromReply,
      storingFirstPage(page, MZOrderCacheCondition::forList(*category, *status), std::move(completion)));
}

Task MZOrderService::getTradeListForUserWithFansId(std::int64_t fansId, std::int64_t fansType, std::int64_t buyerId,
                                                   std::int32_t page, CachedTrades cached,
                                                   PLResultCompletion<MZTradePage> completion) {
  if (page == 1) {
    completion = afterCachedFirstPage(MZOrderCacheCondition::forBuyer(fansId, fansType, buyerId), std::move(cached),
                                      std::move(completion));
  }
  return getTradeListForUserWithFansId(fansId, fansType, buyerId, page, kPageSize, std::move(completion));
}

Task MZOrderService::getTradeListForUserWithFansId(std::int64_t fansId, std::int64_t fansType, std::int64_t buyerId,
                                                   std::int32_t page, std::int32_t pageSize,
                                                   PLResultCompletion<MZTradePage> completion) {
  auto parameters = listParameters(page, pageSize);
  // Status and type go out as empty texts, since this list is chosen by buyer rather than by
  // category.
  parameters["status"] = "";
  parameters["type"] = "";
  parameters["weixin_user_id"] = fansId;
  parameters["weixin_user_type"] = fansType;
  parameters["buyer_id"] = buyerId;
  return klass().call<MZTradePage>(
      kTrades, parameters, pageFromReply,
      storingFirstPage(page, MZOrderCacheCondition::forBuyer(fansId, fansType, buyerId), std::move(completion)));
}

Task MZOrderService::getTradeListForSearchWithKeyWord(const std::optional<std::string>& keyword, std::int32_t page,
                                                      PLResultCompletion<MZTradePage> completion) {
  // Only a missing keyword is refused; an empty one is sent. Results neither come from the cache
  // nor replace it, even on page 1.
  if (!keyword) return refuse(completion);
  auto parameters = listParameters(page, kPageSize);
  parameters["status"] = "";
  parameters["keyword"] = *keyword;
  return klass().call<MZTradePage>(kTrades, parameters, pageFromReply, std::move(completion));
}

Task MZOrderService::getTradeListWithPartParams(const std::optional<nlohmann::json>& parameters, std::int32_t pageSize,
                                                PLResultCompletion<MZTradePage> completion) {
  if (!parameters || !parameters->is_object()) return refuse(completion);
  auto sent = *parameters;
  // update overwrites equal keys: {"keyword": "tea", "page_no": 3} with a pageSize of 20 keeps the
  // keyword but goes out with page_no 1 and page_size 20. A caller's own "fields" is replaced too.
  sent.update(listParameters(1, pageSize));
  return klass().call<MZTradePage>(kTrades, sent, pageFromReply, std::move(completion));
}

void MZOrderService::loadTradesFromCacheWithCondition(const MZOrderCacheCondition& condition,
                                                      PLResultCompletion<MZTradePage> completion) {
  CoreDataManagerOrder::readOrdersWithLimit(kPageSize, condition,
                                            {[completion](platform::Result<std::vector<MZOrderModel>> trades) {
                                               if (!trades) return completion(std::move(trades).error());
                                               // has_next is true even for an empty or short cached
                                               // page, so it says nothing about the server's list.
                                               completion(MZTradePage{std::move(trades).value(), true});
                                             },
                                             "cached trades"});
}

Task MZOrderService::getOrderCategoryWithResultBlock(PLCachedCompletion<std::vector<MZOrderCategory>> completion) {
  return klass().call<std::vector<MZOrderCategory>>(kCategories, nlohmann::json::object(), categoriesFromReply,
                                                    std::move(completion),
                                                    PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}

Task MZOrderService::getCloseOrderReasonListWithResultBlock(
    PLCachedCompletion<std::vector<MZCloseReasonModel>> completion) {
  return klass().call<std::vector<MZCloseReasonModel>>(kCloseReasons, nlohmann::json::object(), closeReasonsFromReply,
                                                       std::move(completion),
                                                       PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}

Task MZOrderService::getOrderDetailWithOrderId(const std::optional<std::string>& tid,
                                               PLResultCompletion<MZOrderModel> completion) {
  // An empty tid is refused here, as in the price update; closing, the memo and the last price
  // change refuse only a missing one.
  if (!tid || tid->empty()) return refuse(completion);
  return klass().call<MZOrderModel>(kDetail, {{"tid", *tid}}, detailFromReply, std::move(completion));
}

Task MZOrderService::updateTradeMemoWithTid(const std::optional<std::string>& tid, const std::optional<std::string>& memo,
                                            PLResultCompletion<bool> completion) {
  // An empty memo is a valid value and is sent as it is.
  if (!tid || !memo) return refuse(completion);
  return klass().call<bool>(kMemo, {{"fields", "trade_memo"}, {"tid", *tid}, {"memo", *memo}}, accepted,
                            std::move(completion));
}

Task MZOrderService::closeOrderWithOrderId(const std::optional<std::string>& tid, std::int64_t reasonId,
                                           PLResultCompletion<bool> completion) {
  if (!tid) return refuse(completion);
  return klass().call<bool>(kClose, {{"tid", *tid}, {"close_reason_id", reasonId}, {"fields", "buyer_type"}}, accepted,
                            std::move(completion));
}

Task MZOrderService::getLastUpdateOfOrderPriceWithOrderId(const std::optional<std::string>& tid,
                                                          PLResultCompletion<MZOrderPriceLastUpdateModel> completion) {
  if (!tid) return refuse(completion);
  return klass().call<MZOrderPriceLastUpdateModel>(kLastPriceUpdate, {{"tid", *tid}}, lastPriceUpdateFromReply,
                                                   std::move(completion));
}

Task MZOrderService::updateOrderPriceWithOrderId(const std::optional<std::string>& tid,
                                                 const std::optional<std::string>& change,
                                                 const std::optional<std::string>& postFee,
                                                 PLResultCompletion<bool> completion) {
  // change and postFee may be empty texts; only their absence is refused.
  if (!tid || tid->empty() || !change || !postFee) return refuse(completion);
  return klass().call<bool>(kPrice, {{"tid", *tid}, {"price_change", *change}, {"post_fee", *postFee}}, accepted,
                            std::move(completion));
}

nlohmann::json MZOrderService::deliveryParameters(const MZOrderModel& trade,
                                                  const std::vector<MZOrderProductModel>& products,
                                                  const std::string& company, const std::string& oddNumber) {
  std::string oids;
  // An empty oids stands for the whole trade, so ids are listed only for a partial delivery. Of
  // three items, choosing those with oid 11 and 12 gives "11,12"; choosing all three gives "".
  // Only the counts are compared, so `products` must come from this trade without repeats.
  if (products.size() < trade.orders.size()) {
    for (const auto& item : products) oids += (oids.empty() ? "" : ",") + std::to_string(item.oid);
  }
  // is_no_express is "1" only when both texts are empty: a company with no number still gives "0".
  return {{"tid", trade.tid},
          {"out_stype", company},
          {"out_sid", oddNumber},
          {"is_no_express", company.empty() && oddNumber.empty() ? "1" : "0"},
          {"oids", oids}};
}

Task MZOrderService::sendOrderWithOrder(const std::optional<MZOrderModel>& trade,
                                        const std::vector<MZOrderProductModel>& products,
                                        const std::optional<std::string>& company,
                                        const std::optional<std::string>& oddNumber, PLResultCompletion<bool> completion) {
  // No item chosen would be sent as "every item": refused like a missing argument.
  if (!trade || products.empty() || !company || !oddNumber) return refuse(completion);
  return klass().call<bool>(kDeliver, deliveryParameters(*trade, products, *company, *oddNumber), deliveryFromReply,
                            std::move(completion));
}
