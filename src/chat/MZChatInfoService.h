/*
 * Declares the chat requests that change who attends a customer. Callers use the static methods,
 * which run on the shared instance and return the task of the request under way.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "service/MZBaseService.h"

// Inviting admins into a conversation and releasing a customer.
class MZChatInfoService : public MZBaseService {
 public:
  // Path and HTTP method of each request; the arguments are added per call.
  static constexpr PLServiceEndpoint kInvite{"receive/fans", "GET"};
  static constexpr PLServiceEndpoint kRelease{"fans/release", "GET"};

  // The one instance, made on first use and kept until the program ends.
  static MZChatInfoService& klass();

  // The arguments are optional so that callers can pass on values they may lack; a missing one
  // gives an argument error through the completion and a null task.
  static std::shared_ptr<platform::HttpTask> joinCharToAddAdminListWithUid(const std::optional<std::string>& uid,
                                                                           const std::optional<std::string>& fansType,
                                                                           const std::optional<std::string>& mId,
                                                                           const std::optional<std::set<std::int64_t>>& adminList,
                                                                           PLResultCompletion<void> completion);
  // Follows the same rule for missing arguments, without an admin list.
  static std::shared_ptr<platform::HttpTask> releaseFansWithUid(const std::optional<std::string>& uid,
                                                                const std::optional<std::string>& fansType,
                                                                const std::optional<std::string>& mId,
                                                                PLResultCompletion<void> completion);
};
