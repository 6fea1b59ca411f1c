#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

struct MZUserModel;
struct MZSocketMessageModel;
struct MZSKMessageReceiveModel;

// One conversation of the inbox, identified by the customer's chat `uid`.
struct MZUserMessageModel {
  std::int64_t m_id = 0;
  std::int32_t fans_id = 0;
  std::string uid;
  std::int32_t buyer_id = 0;
  std::int32_t external_id = 0;
  std::int32_t fans_type = 0;
  std::int32_t admin_id = 0;
  std::int32_t message_unread_count = 0;
  std::int32_t created_time = 0;
  std::string message_type;
  std::string comment;
  std::string nickname;
  std::string content;
  std::optional<std::string> avatar;
  std::string type;
  std::optional<bool> is_new;
  std::optional<std::string> menu_name;
  std::optional<std::string> weixin;
  std::optional<std::string> account;
  std::optional<std::string> register_type;

  static const platform::JsonModel<MZUserMessageModel>& jsonModel() {
    using M = MZUserMessageModel;
    static const auto model = platform::JsonModel<M>("MZUserMessageModel")
                                  .required("m_id", &M::m_id)
                                  .required("fans_id", &M::fans_id)
                                  .required("uid", &M::uid)
                                  .required("buyer_id", &M::buyer_id)
                                  .required("external_id", &M::external_id)
                                  .required("fans_type", &M::fans_type)
                                  .required("admin_id", &M::admin_id)
                                  .required("message_unread_count", &M::message_unread_count)
                                  .required("created_time", &M::created_time)
                                  .required("message_type", &M::message_type)
                                  .required("comment", &M::comment)
                                  .required("nickname", &M::nickname)
                                  .required("content", &M::content)
                                  .optional("avatar", &M::avatar)
                                  .required("type", &M::type)
                                  .optional("is_new", &M::is_new)
                                  .optional("menu_name", &M::menu_name)
                                  .optional("weixin", &M::weixin)
                                  .optional("account", &M::account)
                                  .optional("register_type", &M::register_type);
    return model;
  }

  // Unread counts as the program counts on them: a count below 0 (a server's) is none, and one more
  // than the most a count holds stays the most, so no arithmetic on a count overflows.
  static std::int32_t unreadCount(std::int32_t count) { return count < 0 ? 0 : count; }
  static std::int32_t oneMoreUnread(std::int32_t count) {
    return count < 0 ? 1 : count == std::numeric_limits<std::int32_t>::max() ? count : count + 1;
  }
  // Where an unread count the server gave (a number or numeric text) out of 0 ... 2,147,483,647 is
  // put: the nearest bound. None for a count within them, or for no number (which the read refuses).
  static std::optional<std::int32_t> boundedUnreadCount(const nlohmann::json& count);

  // Rows are one conversation when their uids are.
  bool isEqual(const MZUserMessageModel& other) const { return uid == other.uid; }

  static std::shared_ptr<MZUserMessageModel> instanceFromUserModel(const MZUserModel& user);
  static std::shared_ptr<MZUserMessageModel> instanceFromMessageModel(const MZSocketMessageModel& row);
  static std::shared_ptr<MZUserMessageModel> instanceFromReceiveModel(const MZSKMessageReceiveModel& message);
  // 7 for a distribution customer, 1 for a WeChat one, 0 otherwise.
  static std::int32_t fansTypeForRegisterType(const std::optional<std::string>& registerType);
};
