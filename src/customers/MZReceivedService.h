#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "chat/MZUserResponseModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZBaseService.h"

// The customers the signed-in admin has served, on the chat back end. The stored reply (when
// there is one) is handed over first, then the server's.
class MZReceivedService : public MZBaseService {
 public:
  static constexpr PLServiceEndpoint kReceived{"receive/fans/list", "GET"};

  static MZReceivedService& klass();
  // The stored reply goes to `result` before the call returns, only when one is stored.
  static std::shared_ptr<platform::HttpTask> getReceiveFansListWithResult(PLCachedCompletion<MZUserResponseModel> result);
  static platform::Result<MZUserResponseModel> receivedFromReply(const nlohmann::json& reply);
};
