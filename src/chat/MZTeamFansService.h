#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chat/MZUserListResponseModel.h"
#include "chat/MZUserMessageList.h"
#include "service/MZBaseService.h"

// The customers waiting to be received: how many there are and one page of them.
struct MZWaitFansPage {
  std::int32_t count = 0;
  MZUserMessageList list;
};

// Customer search and the customers waiting to be received.
class MZTeamFansService : public MZBaseService {
 public:
  static constexpr PLServiceEndpoint kSearch{"fans/search", "GET"};
  static constexpr PLServiceEndpoint kDeleteWaiting{"wait/fans/delete", "GET"};
  static constexpr PLServiceEndpoint kWaitingList{"wait/fans/list", "GET"};

  static MZTeamFansService& klass();

  static std::shared_ptr<platform::HttpTask> getFansWithQueryString(const std::optional<std::string>& query, std::uint32_t offset,
                                                                    std::uint32_t limit, const std::optional<std::string>& fansType,
                                                                    PLResultCompletion<MZUserListResponseModel> completion);
  static std::shared_ptr<platform::HttpTask> deleteWaitFansWithUid(const std::optional<std::string>& uid,
                                                                   const std::optional<std::string>& fansType,
                                                                   const std::optional<std::string>& mId,
                                                                   PLResultCompletion<void> completion);
  static std::shared_ptr<platform::HttpTask> getWaitFansListWithLimit(const std::optional<std::int32_t>& limit,
                                                                      const std::optional<std::int32_t>& offset,
                                                                      PLResultCompletion<MZWaitFansPage> completion);

  // The page under `data`, with its `count` (0 when missing or out of range).
  static platform::Result<MZWaitFansPage> waitingFromReply(const nlohmann::json& reply);
};
