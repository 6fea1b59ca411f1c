#pragma once

#include <cstdint>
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

  static const platform::JsonModel<MZUserMessageModel>& jsonModel();

  // Rows are one conversation when their uids are.
  bool isEqual(const MZUserMessageModel& other) const { return uid == other.uid; }

  static std::shared_ptr<MZUserMessageModel> instanceFromUserModel(const MZUserModel& user);
  static std::shared_ptr<MZUserMessageModel> instanceFromMessageModel(const MZSocketMessageModel& row);
  static std::shared_ptr<MZUserMessageModel> instanceFromReceiveModel(const MZSKMessageReceiveModel& message);
  // 7 for a distribution customer, 1 for a WeChat one, 0 otherwise.
  static std::int32_t fansTypeForRegisterType(const std::optional<std::string>& registerType);
};
