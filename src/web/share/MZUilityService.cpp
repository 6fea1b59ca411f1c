/*
 * Gets the short form of a link from the gateway through one shared instance; the reply is checked
 * and turned into a text or an error before the caller's completion sees it.
 */
#include "web/share/MZUilityService.h"

#include "platform/ui/Application.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZUilityService& MZUilityService::klass() {
  static MZUilityService instance;
  return instance;
}

platform::Result<std::string> MZUilityService::shortUrlFromReply(const nlohmann::json& reply) {
  // A missing, non-text or empty value all end in the same error, so a success never carries an
  // empty link.
  const auto& value = PLServiceReply::at(reply, {"response", "short_url"});
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                           PLServiceError::kServerRequestErrorText)
        .addContext("short link reply without response.short_url");
  }
  return value.get<std::string>();
}

std::shared_ptr<platform::HttpTask> MZUilityService::urlToShortWithUrl(const std::string& longUrl,
                                                                       PLResultCompletion<std::string> completion) {
  if (longUrl.empty()) {
    // Runs inside this call, before the null task is returned.
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  return klass().call<std::string>(
      kToShort, {{"long_url", longUrl}}, shortUrlFromReply,
      {[completion = std::move(completion)](platform::Result<std::string> reply) {
         // Cleared before the completion and for success and failure alike, so the indicator never
         // outlasts the request.
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         completion(std::move(reply));
       },
       "short link"});
}
