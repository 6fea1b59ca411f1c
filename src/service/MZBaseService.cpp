/*
 * Points requests at the chat back end's mobile API and decides whether a finished call failed.
 * The check narrows step by step: downloads are passed over, a reply that is no object is an
 * error, and after that the reply's code decides.
 */
#include "service/MZBaseService.h"

#include "service/MZServerConfig.h"
#include "service/PLServiceError.h"

MZBaseService& MZBaseService::klass() {
  static MZBaseService instance;
  return instance;
}

std::string MZBaseService::baseURL() const {
  return serverRoot(MZServerConfig::current().chatApiBase) + "/mobile/api/";
}

bool MZBaseService::isTokenError(std::int64_t code) const { return code == 10004; }

std::optional<platform::Error> MZBaseService::checkServerResponse(
    const PLServiceResponse& response, const std::shared_ptr<platform::HttpTask>& task) const {
  // Downloads are judged by the transport alone.
  if (isDownloadTask(task)) return std::nullopt;
  const platform::Error unreadable(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                                   PLServiceError::kServerRequestErrorText);
  const nlohmann::json* reply = response.object();
  // Every reply of the chat back end is an object; anything else is a broken reply, not a success.
  if (!reply || !reply->is_object()) return unreadable;
  auto code = reply->find("code");
  // A reply with no code, or a null one, counts as a success.
  if (code == reply->end() || code->is_null()) return std::nullopt;
  auto value = PLServiceError::integerValue(*code);
  // A code that cannot be read as an integer is still a failure; a non-empty msg string replaces
  // the generic text, and serverResponse is set with it.
  if (!value) {
    auto error = unreadable;
    if (auto msg = reply->find("msg");
        msg != reply->end() && msg->is_string() && !msg->get_ref<const std::string&>().empty()) {
      error.message = msg->get<std::string>();
      error.serverResponse = true;
    }
    return error;
  }
  if (*value == 0) return std::nullopt;
  return PLServiceError::errorWithResponse(*reply);
}
