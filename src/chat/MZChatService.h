#pragma once

#include <cstdint>
#include <functional>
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
#include "platform/foundation/Error.h"
#include "service/MZBaseService.h"

namespace platform {
class HttpTask;
}

// Conversations, history, sending, marking read, and the admins of a conversation and of the shop.
class MZChatService : public MZBaseService {
 public:
  using ErrorBlock = std::function<void(const std::optional<platform::Error>&)>;
  using ListBlock = std::function<void(std::shared_ptr<MZUserMessageList>, const std::optional<platform::Error>&)>;
  using HistoryBlock = std::function<void(std::shared_ptr<MZSocketMessageResponse>, const std::optional<platform::Error>&)>;
  using SendBlock =
      std::function<void(std::shared_ptr<MZSocketMessageModel>, std::int64_t m_id, const std::optional<platform::Error>&)>;
  using AdminsBlock = std::function<void(std::optional<std::vector<MZChatAdmin>>, const std::optional<platform::Error>&)>;
  using StatusBlock = std::function<void(bool, const std::optional<platform::Error>&)>;

  static MZChatService& klass();

  static std::shared_ptr<platform::HttpTask> getChatListWithLimit(const std::optional<std::string>& limit,
                                                                  const std::optional<std::string>& offset, ListBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> getHistoryMessageWithHistoryMessageHelper(const MZHistoryMessageHelper& helper,
                                                                                       HistoryBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> sendMessageWithPostMessage(const MZPostMessage& message, SendBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> markReadMessageWithUid(const std::optional<std::string>& uid,
                                                                    const std::optional<std::string>& fansType,
                                                                    ErrorBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> getChatAdminListWithUid(const std::optional<std::string>& uid,
                                                                     const std::optional<std::string>& fansType,
                                                                     AdminsBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> getAdminListWithResultBlock(AdminsBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> getLoggingStatusWithResultBlock(StatusBlock resultBlock);

  // The admins of a reply's `data.admin_list`; -100001 when `data` is not an object.
  static std::pair<std::optional<std::vector<MZChatAdmin>>, std::optional<platform::Error>> adminsFromReply(
      const nlohmann::json* reply);
};
