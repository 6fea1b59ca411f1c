#include "chat/MZContentToCustomer.h"

#include "chat/CoreDataManagerUser.h"
#include "chat/MZMessageDataManager.h"

namespace MZContentToCustomer {

std::shared_ptr<platform::HttpTask> send(const MZPostMessage& message, std::optional<Shown> shown,
                                         PLResultCompletion<MZSentMessage> completion) {
  return MZChatService::sendMessageWithPostMessage(
      message, {[shown = std::move(shown), completion](platform::Result<MZSentMessage> sent) {
                  if (sent && sent->row) {
                    MZMessageDataManager::sharedInstance().messageUpdateContent(*sent->row);
                    auto conversation = CoreDataManagerUser::sentConversation(*sent->row);
                    if (shown) {
                      conversation.nickname = shown->nickname;
                      conversation.avatar = shown->avatar;
                      conversation.fans_id = shown->fans_id;
                      conversation.type = shown->type;
                    }
                    CoreDataManagerUser::recordSentMessage(conversation, {});
                  }
                  completion(std::move(sent));
                },
                "content sent to a customer"});
}

}  // namespace MZContentToCustomer
