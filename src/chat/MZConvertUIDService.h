#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/MZBaseService.h"

// A customer's fans id to the chat uid that addresses the conversation.
class MZConvertUIDService : public MZBaseService {
 public:
  static constexpr PLServiceEndpoint kConvert{"get/fans/uid", "GET"};

  static MZConvertUIDService& klass();

  // A reply that is not a JSON object holding `data.uid` completes with -100004.
  static std::shared_ptr<platform::HttpTask> convertUidWithFansId(std::int64_t fansId,
                                                                  const std::optional<std::string>& fansType,
                                                                  PLResultCompletion<std::string> completion);
  static platform::Result<std::string> uidFromReply(const nlohmann::json& reply);

  // A reply that is no object at all carries no uid, whatever else is wrong with it.
  std::optional<platform::Error> checkServerResponse(const PLServiceResponse& response,
                                                     const std::shared_ptr<platform::HttpTask>& task) const override;
};
