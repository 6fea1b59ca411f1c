#include "account/PLAccountResult.h"

#include "service/PLServiceError.h"

platform::Error placcount::argumentError(const std::string& text) {
  return platform::Error(platform::Error::kURLDomain, kArgumentErrorCode, text);
}

#include "service/PLServiceResponse.h"

nlohmann::json placcount::replyObject(const PLServiceResponse& response) {
  const nlohmann::json* reply = response.object();
  return reply ? *reply : nlohmann::json();
}

nlohmann::json placcount::responseObject(const PLServiceResponse& response) {
  const nlohmann::json* reply = response.object();
  if (!reply || !reply->is_object()) return nullptr;
  auto it = reply->find("response");
  return it == reply->end() ? nlohmann::json() : *it;
}
