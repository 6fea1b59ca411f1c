#pragma once

#include "service/MZService.h"

// The chat back end, whose replies carry a numeric "code" instead of the gateway's envelope.
class MZBaseService : public MZService {
 public:
  static MZBaseService& klass();
  std::string baseURL() const override;
  bool isTokenError(std::int64_t code) const override;
  std::optional<platform::Error> checkServerResponse(const PLServiceResponse& response,
                                                     const std::shared_ptr<platform::HttpTask>& task) const override;
};
