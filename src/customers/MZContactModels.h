/*
 * Describes three kinds of rows from customer replies and how their JSON keys map to fields. Each
 * struct offers its mapping through jsonModel(), which the generic reply mapping uses to turn a
 * list into typed rows. A key marked required decides whether a row maps at all, so moving a key
 * between required and optional changes which rows reach a screen.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// One change of a customer's points; every key is required (a row without one is left out).
struct MZPointDetailModel {
  std::string desc;
  std::int32_t amount = 0;
  // Filled from the key "operator", which is a reserved word in C++ and can't name a field.
  std::string owner;
  std::string created_time;

  static const platform::JsonModel<MZPointDetailModel>& jsonModel() {
    using M = MZPointDetailModel;
    // A function's static is built on the first call and shared from then on, so the returned
    // reference stays valid.
    static const auto model = platform::JsonModel<M>("MZPointDetailModel")
                                  .required("description", &M::desc)
                                  .required("amount", &M::amount)
                                  .required("operator", &M::owner)
                                  .required("created_time", &M::created_time);
    return model;
  }
};

// A voucher a customer holds. `background_color` is "#" and six hex digits when the server sets it.
struct MZContactUmpModel {
  std::string title;
  float value = 0;
  std::string condition;
  bool is_invalid = false;
  bool is_expired = false;
  std::string start_at;
  std::string end_at;
  bool is_used = false;
  // The one field here that may be missing: such a voucher still maps and simply has no colour.
  std::optional<std::string> background_color;

  static const platform::JsonModel<MZContactUmpModel>& jsonModel() {
    using M = MZContactUmpModel;
    static const auto model = platform::JsonModel<M>("MZContactUmpModel")
                                  .required("title", &M::title)
                                  .required("value", &M::value)
                                  .required("condition", &M::condition)
                                  .required("is_invalid", &M::is_invalid)
                                  .required("is_expired", &M::is_expired)
                                  .required("start_at", &M::start_at)
                                  .required("end_at", &M::end_at)
                                  .required("is_used", &M::is_used)
                                  .optional("background_color", &M::background_color);
    return model;
  }
};

// One use of a held voucher; `used_in_order_no` is the trade it paid, possibly empty.
struct MZContactUmpUselogModel {
  std::string title;
  float value = 0;
  std::string used_at;
  // The key itself is required even though its text may be empty; a row that lacks the key does
  // not map.
  std::string used_in_order_no;

  static const platform::JsonModel<MZContactUmpUselogModel>& jsonModel() {
    using M = MZContactUmpUselogModel;
    static const auto model = platform::JsonModel<M>("MZContactUmpUselogModel")
                                  .required("title", &M::title)
                                  .required("value", &M::value)
                                  .required("used_at", &M::used_at)
                                  .required("used_in_order_no", &M::used_in_order_no);
    return model;
  }
};
