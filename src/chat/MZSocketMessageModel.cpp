/*
 * Builds chat rows from four sources: a time, a line of text, a message about to be sent and a
 * message received. Each builder returns a new row owned by the caller and sets only the fields
 * its source can fill, leaving the others at their defaults. The transmit value is what tells the
 * resulting rows apart.
 */
#include "chat/MZSocketMessageModel.h"

#include <cmath>

#include "account/MZKeyChainController.h"
#include "chat/MZPostMessage.h"
#include "chat/MZSKMessageReceiveModel.h"
#include "platform/foundation/RunLoop.h"

// Only the time and the kind are set, so uid and content stay empty and m_id stays 0.
std::shared_ptr<MZSocketMessageModel> MZSocketMessageModel::instanceForDateModel(std::int32_t time) {
  auto row = std::make_shared<MZSocketMessageModel>();
  row->created_time = time;
  row->transmit = "time";
  return row;
}

std::shared_ptr<MZSocketMessageModel> MZSocketMessageModel::instanceForChatListModel(const std::string& content) {
  auto row = std::make_shared<MZSocketMessageModel>();
  row->content = content;
  row->transmit = "chat_admins";
  return row;
}

std::shared_ptr<MZSocketMessageModel> MZSocketMessageModel::instanceForSendModel(const MZPostMessage& message) {
  auto row = std::make_shared<MZSocketMessageModel>();
  // The clock reading is rounded down to whole seconds, the unit of created_time: 1000.9 is stored
  // as 1000.
  row->created_time = static_cast<std::int32_t>(std::floor(platform::toUnixSeconds(platform::RunLoop::main().now())));
  row->m_id = 0;
  row->transmit = "out";
  row->uid = message.uid;
  row->register_type = message.fans_type;
  row->content = message.content;
  row->message_type = message.response_type;
  row->resource_url = message.resource_url;
  auto session = MZKeyChainController::sharedInstance();
  // Without a signed-in admin id the row carries 0, and the nickname below falls back to empty
  // text.
  row->manager_id = static_cast<std::int32_t>(session->adminId().value_or(0));
  row->manager_nickname = session->nickName().value_or(std::string());
  row->manager_avatar = session->fetchUserAvatar();
  row->currentImage = message.currentImage;
  row->currentVoice = message.voiceURL;
  return row;
}

// nickname, memo, is_autoreply and is_star are not copied and keep their defaults.
std::shared_ptr<MZSocketMessageModel> MZSocketMessageModel::instanceForReceiveModel(const MZSKMessageReceiveModel& message) {
  auto row = std::make_shared<MZSocketMessageModel>();
  row->created_time = message.created_time;
  row->m_id = message.m_id;
  row->transmit = message.transmit;
  row->uid = message.uid;
  row->register_type = message.register_type;
  row->content = message.content;
  row->menu_name = message.menu_name;
  row->message_type = message.message_type;
  row->resource_url = message.resource_url;
  if (message.avatar) row->avatar = message.avatar;
  row->manager_id = message.manager_id;
  // The row's nickname is a plain string, so an absent one becomes empty text.
  row->manager_nickname = message.manager_nickname.value_or(std::string());
  row->manager_avatar = message.manager_avatar;
  row->news_list = message.news_list.value_or(std::vector<nlohmann::json>());
  return row;
}
