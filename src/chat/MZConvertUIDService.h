#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "service/MZBaseService.h"

namespace platform {
class HttpTask;
}

// A customer's fans id to the chat uid that addresses the conversation.
class MZConvertUIDService : public MZBaseService {
 public:
  using UidBlock = std::function<void(const std::string& uid, const std::optional<platform::Error>&)>;

  static MZConvertUIDService& klass();

  // A reply that is not a JSON object holding `data.uid` completes with -100004 and the empty uid.
  static std::shared_ptr<platform::HttpTask> convertUidWithFansId(std::int64_t fansId, const std::optional<std::string>& fansType,
                                                                  UidBlock resultBlock);
};
