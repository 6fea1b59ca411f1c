#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZChatAdmin.h"
#include "chat/MZHistoryMessageHelper.h"
#include "chat/MZPostMessage.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/MZSocketMessageResponse.h"
#include "chat/MZUserMessageList.h"
#include "service/MZBaseService.h"

// A sent message: the row made from it before sending (without the new id) and the id the back
// end gave it (0 when the reply names none).
struct MZSentMessage {
  std::shared_ptr<MZSocketMessageModel> row;
  std::int64_t m_id = 0;
};

// Conversations, history, sending, marking read, and the admins of a conversation and of the shop.
class MZChatService : public MZBaseService {
 public:
  static constexpr PLServiceEndpoint kChatList{"chat/fans/list", "GET"};
  static constexpr PLServiceEndpoint kHistory{"chat/dialogues", "GET"};
  static constexpr PLServiceEndpoint kSend{"send/message", "POST"};
  static constexpr PLServiceEndpoint kMarkRead{"read/message", "GET"};
  static constexpr PLServiceEndpoint kChatAdmins{"chat/admin/list", "GET"};
  static constexpr PLServiceEndpoint kShopAdmins{"team/admin/list", "GET"};
  static constexpr PLServiceEndpoint kLoggingStatus{"logging/status", "GET"};

  static MZChatService& klass();

  static std::shared_ptr<platform::HttpTask> getChatListWithLimit(const std::optional<std::string>& limit,
                                                                  const std::optional<std::string>& offset,
                                                                  PLResultCompletion<MZUserMessageList> completion);
  static std::shared_ptr<platform::HttpTask> getHistoryMessageWithHistoryMessageHelper(
      const MZHistoryMessageHelper& helper, PLResultCompletion<MZSocketMessageResponse> completion);
  static std::shared_ptr<platform::HttpTask> sendMessageWithPostMessage(const MZPostMessage& message,
                                                                        PLResultCompletion<MZSentMessage> completion);
  static std::shared_ptr<platform::HttpTask> markReadMessageWithUid(const std::optional<std::string>& uid,
                                                                    const std::optional<std::string>& fansType,
                                                                    PLResultCompletion<void> completion);
  static std::shared_ptr<platform::HttpTask> getChatAdminListWithUid(const std::optional<std::string>& uid,
                                                                     const std::optional<std::string>& fansType,
                                                                     PLResultCompletion<std::vector<MZChatAdmin>> completion);
  static std::shared_ptr<platform::HttpTask> getAdminListWithResultBlock(
      PLResultCompletion<std::vector<MZChatAdmin>> completion);
  static std::shared_ptr<platform::HttpTask> getLoggingStatusWithResultBlock(PLResultCompletion<bool> completion);

  // The page under `data`; anything but an object with a `data` object fails with the mapper's reason.
  static platform::Result<MZUserMessageList> chatListFromReply(const nlohmann::json& reply);
  static platform::Result<MZSocketMessageResponse> historyFromReply(const nlohmann::json& reply);
  // The id at `data.m_id`, 0 without one.
  static std::int64_t sentIdFromReply(const nlohmann::json& reply);
  // The admins of a reply's `data.admin_list`; -100001 when `data` is not an object.
  static platform::Result<std::vector<MZChatAdmin>> adminsFromReply(const nlohmann::json& reply);
  // Whether `data` says the shop's web client is signed in.
  static platform::Result<bool> loggingStatusFromReply(const nlohmann::json& reply);
};
