/*
 * Carries the trading settings in both directions. A reply is mapped into a whole object by
 * jsonModel(), while an update starts from a fresh object, fills what it changes and names that
 * part by a SettingType.
 */
#pragma once

#include <cstdint>

#include "platform/foundation/JsonMapper.h"

// The shop's trading settings: automatic closing and urging of unpaid trades, and the buyer's notices.
class MZTradeNotifyModel {
 public:
  // The defaults mean off and 0 minutes; in an update they also stand in fields that were not set,
  // so they must not be read as the shop's values.
  bool is_auto_cancel = false;
  std::int32_t auto_cancel_minutes = 0;
  bool is_auto_urge = false;
  std::int32_t auto_urge_minutes = 0;
  bool is_send_pay_success = false;
  bool is_send_when_deliver = false;
  // Read from replies, but no SettingType stands for it.
  bool is_send_feedback = false;

  // What one update changes.
  enum SettingType : std::int32_t { kAutoCancel = 1, kAutoUrge = 2, kPaySuccessNotice = 3, kDeliverNotice = 4 };

  static const platform::JsonModel<MZTradeNotifyModel>& jsonModel() {
    using M = MZTradeNotifyModel;
    // Built on the first call and shared afterwards. The seven keys are all declared required, so
    // a new optional setting should not be added in the same way.
    static const auto model = platform::JsonModel<M>("MZTradeNotifyModel")
                                  .required("is_auto_cancel", &M::is_auto_cancel)
                                  .required("auto_cancel_minutes", &M::auto_cancel_minutes)
                                  .required("is_auto_urge", &M::is_auto_urge)
                                  .required("auto_urge_minutes", &M::auto_urge_minutes)
                                  .required("is_send_pay_success", &M::is_send_pay_success)
                                  .required("is_send_when_deliver", &M::is_send_when_deliver)
                                  .required("is_send_feedback", &M::is_send_feedback);
    return model;
  }
};
