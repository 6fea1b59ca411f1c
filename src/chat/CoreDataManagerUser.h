#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/MZSocketMessageModel.h"
#include "chat/MZUserMessageModel.h"
#include "chat/MZUserModel.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"

// The inbox's stored conversations and the shop's stored customers. Each operation works on a
// background context of the cache store of its own; completions run on the main loop. A write
// that fails is logged and leaves the stored rows as they were.
class CoreDataManagerUser {
 public:
  using ConversationsBlock = platform::Completion<platform::Result<std::vector<std::shared_ptr<MZUserMessageModel>>>>;
  using UsersBlock = platform::Completion<platform::Result<std::vector<std::shared_ptr<MZUserModel>>>>;

  // The current shop's conversations of that list number, newest `m_id` first; limit 0 reads all.
  static void readUserMessageWithLimit(std::int32_t limit, std::int32_t status, ConversationsBlock completedBlock);
  static void updateMessageStatus(const std::string& uid);
  static void deleteUserMessage(const std::string& uid);
  static void updateMessage(const std::string& uid, const std::string& content);
  static void saveMessageArray(const std::vector<MZUserMessageModel>& models, std::int32_t status);
  // A message sent to a conversation: its row takes the text, time and type, or a row is added for
  // it. Answered once saved; a failure leaves the rows as they were.
  static void recordSentMessage(const MZUserMessageModel& model, platform::Completion<platform::Result<void>> completedBlock);
  // The conversation row a message the shop sent leaves: the message's uid and customer kind, its
  // kind and text ("[图片]" and "[语音]" for a picture and a recording) and the time now.
  static MZUserMessageModel sentConversation(const MZSocketMessageModel& sent);

  static void readUserWithLimit(std::int32_t limit, UsersBlock completedBlock);
  static void saveUserArray(const std::vector<MZUserModel>& users);
  static void saveUserWithAdmin(std::int32_t adminId, const std::string& uid, const std::string& type);
};
