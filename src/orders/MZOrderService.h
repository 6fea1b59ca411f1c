#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orders/MZOrderModel.h"
#include "orders/Order.h"
#include "service/MZOauthEntryService.h"

// One page of a trade list.
struct MZTradePage {
  std::vector<MZOrderModel> trades;
  bool has_next = false;
};

// The shop's trades on the gateway: lists by category and state, by buyer, by keyword and by given
// parameters; categories; detail; memo; closing and its reasons; price change; delivery. Every
// operation answers its completion once; a refused argument answers at once with the argument error
// and sends nothing. A page of trades that does not map is an error, never an empty page.
class MZOrderService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kTrades{"mzv.trades.sold/1.0.0/get"};
  static constexpr PLServiceEndpoint kCategories{"mzv.tradecategories/1.0.0/get"};
  static constexpr PLServiceEndpoint kCloseReasons{"xsm.trade.closereasons/1.0.0/get"};
  static constexpr PLServiceEndpoint kDetail{"mzv.trade/1.0.0/get"};
  static constexpr PLServiceEndpoint kMemo{"mzv.trade.memo/1.0.0/update"};
  static constexpr PLServiceEndpoint kClose{"mzv.trade/1.0.0/close"};
  static constexpr PLServiceEndpoint kLastPriceUpdate{"mzv.trade.price.lastupdate/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kPrice{"mzv.trade.price/1.0.0/update"};
  static constexpr PLServiceEndpoint kDeliver{"mzv.logistics.online/1.0.0/confirm"};
  static constexpr const char* kTradeFields =
      "num,tid,outer_tid,payment,title,created,post_fee,orders,receiver_address,trade_memo,pay_time,receiver_name,"
      "receiver_mobile,receiver_state,receiver_city,receiver_district,buyer_message,button_list,fans_info,"
      "feedback_num,buy_way_str,status_str,type,fetch_detail";
  static constexpr std::int32_t kPageSize = 8;

  using Task = std::shared_ptr<platform::HttpTask>;
  // The cached first page of a list, handed over before the server's page (empty when none is cached).
  using CachedTrades = std::function<void(std::vector<MZOrderModel>)>;

  static MZOrderService& klass();

  // Page 1 hands the cached first page to `cached` first, then the server's page (which replaces
  // the cached one) to the completion; later pages skip the cache.
  static Task getTradeListWithCategory(const std::optional<std::string>& category, const std::optional<std::string>& status,
                                       std::int32_t page, CachedTrades cached, PLResultCompletion<MZTradePage> completion);
  // Page 1 stores its reply as the cached first page.
  static Task getTradeListWithCategory(const std::optional<std::string>& category, const std::optional<std::string>& status,
                                       std::int32_t page, std::int32_t pageSize, PLResultCompletion<MZTradePage> completion);
  static Task getTradeListForUserWithFansId(std::int64_t fansId, std::int64_t fansType, std::int64_t buyerId,
                                            std::int32_t page, CachedTrades cached,
                                            PLResultCompletion<MZTradePage> completion);
  static Task getTradeListForUserWithFansId(std::int64_t fansId, std::int64_t fansType, std::int64_t buyerId,
                                            std::int32_t page, std::int32_t pageSize,
                                            PLResultCompletion<MZTradePage> completion);
  static Task getTradeListForSearchWithKeyWord(const std::optional<std::string>& keyword, std::int32_t page,
                                               PLResultCompletion<MZTradePage> completion);
  // Always page 1, with the caller's parameters and the list's own set over them.
  static Task getTradeListWithPartParams(const std::optional<nlohmann::json>& parameters, std::int32_t pageSize,
                                         PLResultCompletion<MZTradePage> completion);
  // The cached first page of a list, as (trades, has_next true).
  static void loadTradesFromCacheWithCondition(const MZOrderCacheCondition& condition,
                                               PLResultCompletion<MZTradePage> completion);

  // The stored list first, then the server's; the server's reply is stored.
  static Task getOrderCategoryWithResultBlock(PLCachedCompletion<std::vector<MZOrderCategory>> completion);
  static Task getCloseOrderReasonListWithResultBlock(PLCachedCompletion<std::vector<MZCloseReasonModel>> completion);
  static Task getOrderDetailWithOrderId(const std::optional<std::string>& tid, PLResultCompletion<MZOrderModel> completion);
  static Task updateTradeMemoWithTid(const std::optional<std::string>& tid, const std::optional<std::string>& memo,
                                     PLResultCompletion<bool> completion);
  static Task closeOrderWithOrderId(const std::optional<std::string>& tid, std::int64_t reasonId,
                                    PLResultCompletion<bool> completion);
  static Task getLastUpdateOfOrderPriceWithOrderId(const std::optional<std::string>& tid,
                                                   PLResultCompletion<MZOrderPriceLastUpdateModel> completion);
  static Task updateOrderPriceWithOrderId(const std::optional<std::string>& tid, const std::optional<std::string>& change,
                                          const std::optional<std::string>& postFee, PLResultCompletion<bool> completion);
  // Delivers the chosen items (at least one) by the company and express number, or without
  // logistics when both texts are empty.
  static Task sendOrderWithOrder(const std::optional<MZOrderModel>& trade, const std::vector<MZOrderProductModel>& products,
                                 const std::optional<std::string>& company, const std::optional<std::string>& oddNumber,
                                 PLResultCompletion<bool> completion);

  // Parameter builders and reply mappers.
  static nlohmann::json listParameters(std::int32_t page, std::int32_t pageSize);
  static nlohmann::json deliveryParameters(const MZOrderModel& trade, const std::vector<MZOrderProductModel>& products,
                                           const std::string& company, const std::string& oddNumber);
  static platform::Result<MZTradePage> pageFromReply(const nlohmann::json& reply);
  static platform::Result<std::vector<MZOrderCategory>> categoriesFromReply(const nlohmann::json& reply);
  static platform::Result<std::vector<MZCloseReasonModel>> closeReasonsFromReply(const nlohmann::json& reply);
  static platform::Result<MZOrderModel> detailFromReply(const nlohmann::json& reply);
  static platform::Result<MZOrderPriceLastUpdateModel> lastPriceUpdateFromReply(const nlohmann::json& reply);
  static platform::Result<bool> deliveryFromReply(const nlohmann::json& reply);
};
