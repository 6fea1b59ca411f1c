#include "chat/MZUserMessageModel.h"

#include <cmath>

#include "chat/MZSKMessageReceiveModel.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/MZUserModel.h"
#include "platform/foundation/RunLoop.h"

std::optional<std::int32_t> MZUserMessageModel::boundedUnreadCount(const nlohmann::json& count) {
  double value = 0;
  if (count.is_number()) {
    value = count.get<double>();
  } else if (count.is_string()) {
    std::int64_t asInt = 0;
    bool isInteger = false;
    if (platform::json_detail::parseNumberText(count.get_ref<const std::string&>(), value, asInt, isInteger) !=
        platform::json_detail::TextNumber::Number) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  if (value < 0) return 0;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return std::nullopt;
}

std::int32_t MZUserMessageModel::fansTypeForRegisterType(const std::optional<std::string>& registerType) {
  if (registerType == "fenxiao") return 7;
  if (registerType == "weixin") return 1;
  return 0;
}

std::shared_ptr<MZUserMessageModel> MZUserMessageModel::instanceFromUserModel(const MZUserModel& user) {
  auto row = std::make_shared<MZUserMessageModel>();
  row->comment = "";
  row->content = "";
  row->message_type = "text";
  row->menu_name = "";
  row->admin_id = user.admin_id;
  row->nickname = user.nickname;
  row->avatar = user.avatar;
  row->fans_id = user.fans_id;
  row->uid = user.uid;
  row->external_id = user.external_id;
  row->type = user.type;
  row->is_new = false;
  row->account = user.account;
  row->weixin = user.weixin;
  row->register_type = user.register_type;
  row->fans_type = user.fans_type;
  return row;
}

std::shared_ptr<MZUserMessageModel> MZUserMessageModel::instanceFromMessageModel(const MZSocketMessageModel& message) {
  auto row = std::make_shared<MZUserMessageModel>();
  row->created_time = static_cast<std::int32_t>(std::floor(platform::toUnixSeconds(platform::RunLoop::main().now())));
  row->m_id = message.m_id;
  row->comment = "";
  row->content = message.content;
  row->message_type = message.message_type;
  row->menu_name = message.menu_name;
  row->nickname = message.nickname;
  row->avatar = message.avatar;
  row->uid = message.uid;
  row->type = "";
  row->is_new = false;
  row->register_type = message.register_type;
  row->fans_type = fansTypeForRegisterType(message.register_type);
  return row;
}

std::shared_ptr<MZUserMessageModel> MZUserMessageModel::instanceFromReceiveModel(const MZSKMessageReceiveModel& message) {
  auto row = std::make_shared<MZUserMessageModel>();
  row->created_time = message.created_time;
  row->m_id = message.m_id;
  row->comment = "";
  row->content = message.content;
  row->message_type = message.message_type;
  row->message_unread_count = 1;
  row->menu_name = message.menu_name;
  row->admin_id = -1;
  row->nickname = message.nickname;
  row->avatar = message.avatar;
  row->fans_id = message.fans_id;
  row->uid = message.uid;
  row->external_id = message.external_id;
  row->type = message.type.value_or(std::string());
  row->is_new = false;
  row->register_type = message.register_type;
  row->fans_type = fansTypeForRegisterType(message.register_type);
  return row;
}
