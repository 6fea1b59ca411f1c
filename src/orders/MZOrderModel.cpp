/*
 * Binds the gateway's JSON keys to the members of the trade models. Each jsonModel() builds its
 * binding table on the first call and returns the same table from then on. Keys declared optional
 * are bound to std::optional members and the required ones to plain members, so code reading a
 * model can tell an absent value only on the optional ones. The tables nest through member types:
 * a category holds its states, and a trade holds its buyer, items, buttons and pickup details.
 */
#include "orders/MZOrderModel.h"

const platform::JsonModel<MZOrderFansModel>& MZOrderFansModel::jsonModel() {
  using M = MZOrderFansModel;
  // A function-local static is initialised once, even with several threads calling, and lives
  // until the program ends, so callers may keep the returned reference.
  static const auto model = platform::JsonModel<M>("MZOrderFansModel")
                                .required("fans_id", &M::fans_id)
                                .required("fans_nickname", &M::fans_nickname)
                                .required("fans_type", &M::fans_type)
                                .required("buyer_id", &M::buyer_id);
  return model;
}

const platform::JsonModel<MZOrderProductModel>& MZOrderProductModel::jsonModel() {
  using M = MZOrderProductModel;
  // Counts and ids are integers here, while payment, price and total_fee stay texts, so they need
  // parsing before any arithmetic. state_str is the one key an item may lack.
  static const auto model = platform::JsonModel<M>("MZOrderProductModel")
                                .required("num", &M::num)
                                .required("num_iid", &M::num_iid)
                                .required("oid", &M::oid)
                                .required("payment", &M::payment)
                                .required("pic_thumb_path", &M::pic_thumb_path)
                                .required("price", &M::price)
                                .required("sku_properties_name", &M::sku_properties_name)
                                .required("title", &M::title)
                                .required("total_fee", &M::total_fee)
                                .optional("state_str", &M::state_str)
                                .required("allow_send", &M::allow_send)
                                .required("is_send", &M::is_send);
  return model;
}

const platform::JsonModel<MZOrderFetchDetailModel>& MZOrderFetchDetailModel::jsonModel() {
  using M = MZOrderFetchDetailModel;
  // All six keys are required, though the trade's fetch_detail as a whole is optional: a trade has
  // either no pickup details or a complete set.
  static const auto model = platform::JsonModel<M>("MZOrderFetchDetailModel")
                                .required("fetcher_name", &M::fetcher_name)
                                .required("fetcher_mobile", &M::fetcher_mobile)
                                .required("shop_state", &M::shop_state)
                                .required("shop_city", &M::shop_city)
                                .required("shop_district", &M::shop_district)
                                .required("shop_address", &M::shop_address);
  return model;
}

const platform::JsonModel<MZOrderModel>& MZOrderModel::jsonModel() {
  using M = MZOrderModel;
  // pay_time is required even for an unpaid trade, which carries it as an empty text; shownTime()
  // then falls back to created. The receiver fields are optional one by one, so a reader must
  // check each before use.
  static const auto model = platform::JsonModel<M>("MZOrderModel")
                                .required("tid", &M::tid)
                                .required("outer_tid", &M::outer_tid)
                                .required("num", &M::num)
                                .required("type", &M::type)
                                .required("feedback_num", &M::feedback_num)
                                .required("created", &M::created)
                                .required("pay_time", &M::pay_time)
                                .required("payment", &M::payment)
                                .required("post_fee", &M::post_fee)
                                .optional("status_str", &M::status_str)
                                .required("buy_way_str", &M::buy_way_str)
                                .optional("receiver_name", &M::receiver_name)
                                .optional("receiver_mobile", &M::receiver_mobile)
                                .optional("receiver_state", &M::receiver_state)
                                .optional("receiver_city", &M::receiver_city)
                                .optional("receiver_district", &M::receiver_district)
                                .optional("receiver_address", &M::receiver_address)
                                .required("buyer_message", &M::buyer_message)
                                .required("trade_memo", &M::trade_memo)
                                .required("fans_info", &M::fans_info)
                                .required("orders", &M::orders)
                                .required("button_list", &M::button_list)
                                .optional("fetch_detail", &M::fetch_detail);
  return model;
}

const platform::JsonModel<MZOrderStatus>& MZOrderStatus::jsonModel() {
  static const auto model = platform::JsonModel<MZOrderStatus>("MZOrderStatus")
                                .required("code", &MZOrderStatus::code)
                                .required("name", &MZOrderStatus::name);
  return model;
}

const platform::JsonModel<MZOrderCategory>& MZOrderCategory::jsonModel() {
  // The key status holds a list despite its singular name; its entries map through MZOrderStatus.
  static const auto model = platform::JsonModel<MZOrderCategory>("MZOrderCategory")
                                .required("code", &MZOrderCategory::code)
                                .required("name", &MZOrderCategory::name)
                                .required("status", &MZOrderCategory::status);
  return model;
}

const platform::JsonModel<MZCloseReasonModel>& MZCloseReasonModel::jsonModel() {
  // id is the number closeOrderWithOrderId sends as close_reason_id.
  static const auto model = platform::JsonModel<MZCloseReasonModel>("MZCloseReasonModel")
                                .required("id", &MZCloseReasonModel::id)
                                .required("close_reason", &MZCloseReasonModel::close_reason);
  return model;
}

const platform::JsonModel<MZOrderPriceLastUpdateModel>& MZOrderPriceLastUpdateModel::jsonModel() {
  using M = MZOrderPriceLastUpdateModel;
  // The keys new_payment and new_post_fee fill recent_payment and recent_post_fee, the only
  // members in these tables named differently from their keys, so renaming a member must leave the
  // key text alone. Amounts are numbers here, unlike the texts in MZOrderModel. Only operation_id
  // and tid are required.
  static const auto model = platform::JsonModel<M>("MZOrderPriceLastUpdateModel")
                                .required("operation_id", &M::operation_id)
                                .required("tid", &M::tid)
                                .optional("is_allow_preference", &M::is_allow_preference)
                                .optional("new_payment", &M::recent_payment)
                                .optional("new_post_fee", &M::recent_post_fee)
                                .optional("origin_payment", &M::origin_payment)
                                .optional("origin_post_fee", &M::origin_post_fee);
  return model;
}
