#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// One customer of the shop, the one customer record of the client. Who the customer is rests on
// `uid` alone: two records of one uid are one customer whatever else they carry (equality and hash).
// How each request addresses a customer is `MZCustomerAddressing` (customers library).
struct MZUserModel {
  std::int32_t fans_id = 0;
  std::int32_t buyer_id = 0;
  std::int32_t external_id = 0;
  std::int32_t fans_type = 0;
  std::int32_t admin_id = 0;
  std::int32_t follow_time = 0;
  std::string uid;
  std::string comment;
  std::string nickname;
  std::string type;
  std::optional<std::string> avatar;
  std::optional<std::string> weixin;
  std::optional<std::string> account;
  // "weixin", "pelora" or "fenxiao".
  std::optional<std::string> register_type;

  static const platform::JsonModel<MZUserModel>& jsonModel() {
    using M = MZUserModel;
    static const auto model = platform::JsonModel<M>("MZUserModel")
                                  .required("fans_id", &M::fans_id)
                                  .required("buyer_id", &M::buyer_id)
                                  .required("external_id", &M::external_id)
                                  .required("fans_type", &M::fans_type)
                                  .required("admin_id", &M::admin_id)
                                  .required("follow_time", &M::follow_time)
                                  .required("uid", &M::uid)
                                  .required("comment", &M::comment)
                                  .required("nickname", &M::nickname)
                                  .required("type", &M::type)
                                  .optional("avatar", &M::avatar)
                                  .optional("weixin", &M::weixin)
                                  .optional("account", &M::account)
                                  .optional("register_type", &M::register_type);
    return model;
  }
};

inline bool operator==(const MZUserModel& a, const MZUserModel& b) { return a.uid == b.uid; }

template <>
struct std::hash<MZUserModel> {
  std::size_t operator()(const MZUserModel& user) const noexcept { return std::hash<std::string>()(user.uid); }
};
