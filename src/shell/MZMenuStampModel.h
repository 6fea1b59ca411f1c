/*
 * Holds the server's marks for the main tabs and the mapping that fills them from JSON. Each field
 * has its own entry in jsonModel, keyed by the same name, so a new field needs both a member and
 * an entry.
 */
#pragma once

#include <cstdint>

#include "platform/foundation/JsonMapper.h"

// The server's marks for the main tabs; only the stamps are shown, as dots.
struct MZMenuStampModel {
  // The stamps default to false, so a model that was not filled from JSON asks for no dots.
  bool shop_stamp = false;
  std::int32_t shop_num = 0;
  bool fans_stamp = false;
  std::int32_t fans_unread_num = 0;
  std::int32_t fans_wait_num = 0;
  bool market_stamp = false;
  std::int32_t market_num = 0;
  bool more_stamp = false;
  std::int32_t more_unread_custom_num = 0;
  std::int32_t more_unread_num = 0;

  static const platform::JsonModel<MZMenuStampModel>& jsonModel() {
    // A function-local static: the mapping is built on the first call and shared afterwards, which
    // makes the returned reference good for later use.
    static const auto model = platform::JsonModel<MZMenuStampModel>("MZMenuStampModel")
                                  .required("shop_stamp", &MZMenuStampModel::shop_stamp)
                                  .required("shop_num", &MZMenuStampModel::shop_num)
                                  .required("fans_stamp", &MZMenuStampModel::fans_stamp)
                                  .required("fans_unread_num", &MZMenuStampModel::fans_unread_num)
                                  .required("fans_wait_num", &MZMenuStampModel::fans_wait_num)
                                  .required("market_stamp", &MZMenuStampModel::market_stamp)
                                  .required("market_num", &MZMenuStampModel::market_num)
                                  .required("more_stamp", &MZMenuStampModel::more_stamp)
                                  .required("more_unread_custom_num", &MZMenuStampModel::more_unread_custom_num)
                                  .required("more_unread_num", &MZMenuStampModel::more_unread_num);
    return model;
  }
};
