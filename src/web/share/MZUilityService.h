#pragma once

#include <memory>
#include <string>

#include "service/MZOauthEntryService.h"

// Short forms of links on the gateway.
class MZUilityService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kToShort{"mzv.utility.url/1.0.0/toShort"};

  static MZUilityService& klass();

  // An empty link is refused at once with the argument error and sends nothing (null answer).
  // The network activity indicator shows while the request runs.
  static std::shared_ptr<platform::HttpTask> urlToShortWithUrl(const std::string& longUrl,
                                                               PLResultCompletion<std::string> completion);
  // The non-empty text at "response" -> "short_url".
  static platform::Result<std::string> shortUrlFromReply(const nlohmann::json& reply);
};
