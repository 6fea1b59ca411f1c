#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Error.h"
#include "service/MZBaseService.h"

namespace platform {
class HttpTask;
}

// Inviting admins into a conversation and releasing a customer.
class MZChatInfoService : public MZBaseService {
 public:
  using ErrorBlock = std::function<void(const std::optional<platform::Error>&)>;

  static MZChatInfoService& klass();

  static std::shared_ptr<platform::HttpTask> joinCharToAddAdminListWithUid(const std::optional<std::string>& uid,
                                                                           const std::optional<std::string>& fansType,
                                                                           const std::optional<std::string>& mId,
                                                                           const std::optional<std::set<std::int64_t>>& adminList,
                                                                           ErrorBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> releaseFansWithUid(const std::optional<std::string>& uid,
                                                                const std::optional<std::string>& fansType,
                                                                const std::optional<std::string>& mId, ErrorBlock resultBlock);
};
