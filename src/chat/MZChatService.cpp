#include "chat/MZChatService.h"

#include "chat/MZChatServiceSupport.h"
#include "chat/MZChatLine.h"
#include "service/PLServiceError.h"

using MZChatServiceSupport::isEmpty;

MZChatService& MZChatService::klass() {
  static MZChatService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZChatService::getChatListWithLimit(const std::optional<std::string>& limit,
                                                                        const std::optional<std::string>& offset,
                                                                        ListBlock resultBlock) {
  if (isEmpty(limit) || isEmpty(offset)) {
    if (resultBlock) resultBlock(nullptr, PLServiceError::argumentError());
    return nullptr;
  }
  return MZChatServiceSupport::get(klass(), "chat/fans/list", {{"limit", *limit}, {"offset", *offset}},
                                   [resultBlock](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
                                     if (!resultBlock) return;
                                     if (error) return resultBlock(nullptr, error);
                                     // Anything but an object with a `data` object fails in the mapper with its reason.
                                     nlohmann::json data;
                                     if (reply && reply->is_object()) data = reply->value("data", nlohmann::json());
                                     auto [list, mapError] = MZChatServiceSupport::map<MZUserMessageList>(data);
                                     resultBlock(list, mapError);
                                   });
}

std::shared_ptr<platform::HttpTask> MZChatService::getHistoryMessageWithHistoryMessageHelper(const MZHistoryMessageHelper& helper,
                                                                                             HistoryBlock resultBlock) {
  return MZChatServiceSupport::get(klass(), "chat/dialogues", platform::toJson(helper),
                                   [resultBlock](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
                                     if (!resultBlock) return;
                                     if (error) return resultBlock(nullptr, error);
                                     auto [history, mapError] =
                                         MZChatServiceSupport::map<MZSocketMessageResponse>(reply ? *reply : nlohmann::json());
                                     resultBlock(history, mapError);
                                   });
}

std::shared_ptr<platform::HttpTask> MZChatService::sendMessageWithPostMessage(const MZPostMessage& message, SendBlock resultBlock) {
  auto row = MZSocketMessageModel::instanceForSendModel(message);
  return MZChatServiceSupport::post(
      klass(), "send/message", {{"data", message.toJsonText()}},
      [resultBlock, row](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
        if (!resultBlock) return;
        if (error) return resultBlock(nullptr, 0, error);
        std::int64_t newId = 0;
        if (reply && reply->is_object()) {
          auto data = reply->find("data");
          if (data != reply->end() && data->is_object()) {
            if (auto id = data->find("m_id"); id != data->end()) newId = MZChatLine::messageIdOf(*id).value_or(0);
          }
        }
        resultBlock(row, newId, std::nullopt);
      });
}

std::shared_ptr<platform::HttpTask> MZChatService::markReadMessageWithUid(const std::optional<std::string>& uid,
                                                                          const std::optional<std::string>& fansType,
                                                                          ErrorBlock resultBlock) {
  if (isEmpty(uid) || isEmpty(fansType)) {
    if (resultBlock) resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  return MZChatServiceSupport::get(klass(), "read/message", {{"uid", *uid}, {"fans_type", *fansType}},
                                   [resultBlock](const nlohmann::json*, const std::optional<platform::Error>& error) {
                                     if (resultBlock) resultBlock(error);
                                   });
}

std::pair<std::optional<std::vector<MZChatAdmin>>, std::optional<platform::Error>> MZChatService::adminsFromReply(
    const nlohmann::json* reply) {
  const nlohmann::json* data = nullptr;
  if (reply && reply->is_object()) {
    if (auto it = reply->find("data"); it != reply->end() && it->is_object()) data = &*it;
  }
  if (!data) {
    return {std::nullopt, platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                                          PLServiceError::kServerRequestErrorText)};
  }
  auto list = data->find("admin_list");
  auto admins = platform::fromJsonArray<MZChatAdmin>(list == data->end() ? nlohmann::json() : *list);
  if (!admins) return {std::nullopt, admins.error()};
  return {std::move(*admins), std::nullopt};
}

std::shared_ptr<platform::HttpTask> MZChatService::getChatAdminListWithUid(const std::optional<std::string>& uid,
                                                                           const std::optional<std::string>& fansType,
                                                                           AdminsBlock resultBlock) {
  if (isEmpty(uid) || isEmpty(fansType)) {
    if (resultBlock) resultBlock(std::nullopt, PLServiceError::argumentError());
    return nullptr;
  }
  return MZChatServiceSupport::get(klass(), "chat/admin/list", {{"uid", *uid}, {"fans_type", *fansType}},
                                   [resultBlock](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
                                     if (!resultBlock) return;
                                     if (error) return resultBlock(std::nullopt, error);
                                     auto [admins, mapError] = adminsFromReply(reply);
                                     resultBlock(std::move(admins), mapError);
                                   });
}

std::shared_ptr<platform::HttpTask> MZChatService::getAdminListWithResultBlock(AdminsBlock resultBlock) {
  return MZChatServiceSupport::get(klass(), "team/admin/list", nlohmann::json::object(),
                                   [resultBlock](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
                                     if (!resultBlock) return;
                                     if (error) return resultBlock(std::nullopt, error);
                                     auto [admins, mapError] = adminsFromReply(reply);
                                     resultBlock(std::move(admins), mapError);
                                   });
}

std::shared_ptr<platform::HttpTask> MZChatService::getLoggingStatusWithResultBlock(StatusBlock resultBlock) {
  return MZChatServiceSupport::get(klass(), "logging/status", nlohmann::json::object(),
                                   [resultBlock](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
                                     if (!resultBlock) return;
                                     if (error) return resultBlock(false, error);
                                     bool online = false;
                                     if (reply && reply->is_object()) {
                                       if (auto it = reply->find("data"); it != reply->end()) {
                                         if (it->is_boolean()) online = it->get<bool>();
                                         else if (it->is_number()) online = it->get<double>() != 0;
                                         else if (it->is_string()) online = it->get<std::string>() == "true" || it->get<std::string>() == "1";
                                       }
                                     }
                                     resultBlock(online, std::nullopt);
                                   });
}
