/*
 * Sends the chat requests and turns their replies into values. A request method hands its
 * endpoint, parameters and a reader to the shared instance's `call`, together with the caller's
 * completion. The `...FromReply` readers depend on the reply alone and keep no state, so they can
 * be run without a request. Methods that take optional texts check them first and never reach
 * `call` when one is missing or empty.
 */
#include "chat/MZChatService.h"

#include "chat/MZChatLine.h"
#include "chat/MZChatServiceSupport.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

using MZChatServiceSupport::isEmpty;

MZChatService& MZChatService::klass() {
  // Built on the first call; the language makes this initialisation happen once even when threads
  // race for it.
  static MZChatService instance;
  return instance;
}

platform::Result<MZUserMessageList> MZChatService::chatListFromReply(const nlohmann::json& reply) {
  // Takes the whole reply as one tree, while `getChatListWithLimit` reads the same rows one at a
  // time; a change to how rows are read must reach both ways.
  return MZChatServiceSupport::conversationPage(PLServiceReply::at(reply, {"data"}), "conversation page");
}

platform::Result<MZSocketMessageResponse> MZChatService::historyFromReply(const nlohmann::json& reply) {
  // The model is read from the whole reply here, not from its `data` as the conversation page is.
  return PLServiceReply::model<MZSocketMessageResponse>(reply, "history page");
}

std::int64_t MZChatService::sentIdFromReply(const nlohmann::json& reply) {
  const nlohmann::json& id = PLServiceReply::at(reply, {"data", "m_id"});
  // A null id and one that `messageIdOf` cannot read both end as 0, so an odd id never turns a
  // sent message into a failure.
  return id.is_null() ? 0 : MZChatLine::messageIdOf(id).value_or(0);
}

platform::Result<std::vector<MZChatAdmin>> MZChatService::adminsFromReply(const nlohmann::json& reply) {
  const nlohmann::json& data = PLServiceReply::at(reply, {"data"});
  // Checked before looking for `admin_list`, so a reply without a usable `data` is reported as an
  // error and not mistaken for a shop without admins.
  if (!data.is_object()) {
    return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                           PLServiceError::kServerRequestErrorText);
  }
  return platform::fromJsonArray<MZChatAdmin>(PLServiceReply::at(data, {"admin_list"}));
}

platform::Result<bool> MZChatService::loggingStatusFromReply(const nlohmann::json& reply) {
  const nlohmann::json& data = PLServiceReply::at(reply, {"data"});
  // The flag is accepted as a boolean, a number or text: true, 1, "1" and "true" give true, while
  // 0, "True" and "yes" give false. Null, an object or an array also gives false, so this reader
  // never returns an error.
  if (data.is_boolean()) return data.get<bool>();
  if (data.is_number()) return data.get<double>() != 0;
  if (data.is_string()) return data.get<std::string>() == "true" || data.get<std::string>() == "1";
  return false;
}

std::shared_ptr<platform::HttpTask> MZChatService::getChatListWithLimit(const std::optional<std::string>& limit,
                                                                        const std::optional<std::string>& offset,
                                                                        PLResultCompletion<MZUserMessageList> completion) {
  // The completion runs before this method returns, and the null task means there is nothing to
  // cancel. The check also makes the dereferences below valid. Only emptiness is tested: an offset
  // of "0" passes.
  if (isEmpty(limit) || isEmpty(offset)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // A page may hold every conversation of the shop: its rows are read as the reply is decoded.
  return klass().call<MZUserMessageList>(kChatList, {{"limit", *limit}, {"offset", *offset}},
                                         std::make_shared<MZChatServiceSupport::ConversationPageReader>("conversation page"),
                                         std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZChatService::getHistoryMessageWithHistoryMessageHelper(
    const MZHistoryMessageHelper& helper, PLResultCompletion<MZSocketMessageResponse> completion) {
  // The parameters are whatever the helper writes as JSON, so a new history filter is added there
  // and not here.
  return klass().call<MZSocketMessageResponse>(kHistory, platform::toJson(helper), historyFromReply,
                                               std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZChatService::sendMessageWithPostMessage(const MZPostMessage& message,
                                                                              PLResultCompletion<MZSentMessage> completion) {
  // Made before the request and captured by the reader, which keeps the row alive until the reply
  // arrives and hands it back beside the new id. The id is not written into the row.
  auto row = MZSocketMessageModel::instanceForSendModel(message);
  return klass().call<MZSentMessage>(
      kSend, {{"data", message.toJsonText()}},
      [row](const nlohmann::json& reply) -> platform::Result<MZSentMessage> {
        return MZSentMessage{row, sentIdFromReply(reply)};
      },
      std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZChatService::markReadMessageWithUid(const std::optional<std::string>& uid,
                                                                          const std::optional<std::string>& fansType,
                                                                          PLResultCompletion<void> completion) {
  if (isEmpty(uid) || isEmpty(fansType)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<void>(kMarkRead, {{"uid", *uid}, {"fans_type", *fansType}}, PLServiceReply::nothing,
                            std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZChatService::getChatAdminListWithUid(
    const std::optional<std::string>& uid, const std::optional<std::string>& fansType,
    PLResultCompletion<std::vector<MZChatAdmin>> completion) {
  if (isEmpty(uid) || isEmpty(fansType)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<std::vector<MZChatAdmin>>(kChatAdmins, {{"uid", *uid}, {"fans_type", *fansType}},
                                                adminsFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZChatService::getAdminListWithResultBlock(
    PLResultCompletion<std::vector<MZChatAdmin>> completion) {
  // Shares `adminsFromReply` with the conversation's admins, so both endpoints must keep their
  // list under `data.admin_list`.
  return klass().call<std::vector<MZChatAdmin>>(kShopAdmins, nlohmann::json::object(), adminsFromReply,
                                                std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZChatService::getLoggingStatusWithResultBlock(PLResultCompletion<bool> completion) {
  return klass().call<bool>(kLoggingStatus, nlohmann::json::object(), loggingStatusFromReply, std::move(completion));
}
