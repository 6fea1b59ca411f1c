#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/MZUserListResponseModel.h"
#include "chat/MZUserMessageList.h"
#include "platform/foundation/Error.h"
#include "service/MZBaseService.h"

namespace platform {
class HttpTask;
}

// Customer search and the customers waiting to be received.
class MZTeamFansService : public MZBaseService {
 public:
  using SearchBlock = std::function<void(std::shared_ptr<MZUserListResponseModel>, const std::optional<platform::Error>&)>;
  using ErrorBlock = std::function<void(const std::optional<platform::Error>&)>;
  using WaitListBlock =
      std::function<void(std::int32_t count, std::shared_ptr<MZUserMessageList>, const std::optional<platform::Error>&)>;

  static MZTeamFansService& klass();

  static std::shared_ptr<platform::HttpTask> getFansWithQueryString(const std::optional<std::string>& query, std::uint32_t offset,
                                                                    std::uint32_t limit, const std::optional<std::string>& fansType,
                                                                    SearchBlock completionBlock);
  static std::shared_ptr<platform::HttpTask> deleteWaitFansWithUid(const std::optional<std::string>& uid,
                                                                   const std::optional<std::string>& fansType,
                                                                   const std::optional<std::string>& mId, ErrorBlock result);
  static std::shared_ptr<platform::HttpTask> getWaitFansListWithLimit(const std::optional<std::int32_t>& limit,
                                                                      const std::optional<std::int32_t>& offset, WaitListBlock result);
};
