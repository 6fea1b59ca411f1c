#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chat/MZChatAdmin.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"
#include "platform/store/Predicate.h"

// The stored admin lists: the shop's ("ChatAdmin") and each conversation's ("ChatFanAdmin"), in
// the order the back end gave them. Each operation works on a background context of its own.
class CoreDataManagerChatAdmin {
 public:
  using AdminsBlock = platform::Completion<platform::Result<std::vector<MZChatAdmin>>>;

  // The current shop's rows of the entity that also meet `where` (none: all), by `index`. The
  // condition is a predicate whose values are bound, never query text.
  static void readChatAdminWhere(const std::optional<platform::Predicate>& where, const std::string& entityName,
                                 AdminsBlock completedBlock);
  // The condition that selects one conversation's admins.
  static platform::Predicate conversation(const std::string& uid) { return platform::Predicate::equal("uid", uid); }

  static void saveAdminArray(const std::vector<MZChatAdmin>& admins);
  // No list: the conversation's admins are removed and none added.
  static void saveFanAdminArray(const std::optional<std::vector<MZChatAdmin>>& admins, const std::string& uid);
  static void insertFanAdminArray(const std::vector<MZChatAdmin>& admins, const std::string& uid);
};
