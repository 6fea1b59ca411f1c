#pragma once

#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/net/HttpRequest.h"

namespace platform {

// Decodes a reply body as JSON after checking its status and content type. Every refusal is an
// error in the URL domain: -1011 for a status outside the accepted range, -1016 for a content type
// outside the accepted set, an empty body or text that is not JSON.
class JsonReplyDecoder {
 public:
  int minimumStatus = 200;
  int maximumStatus = 299;
  std::set<std::string> acceptableContentTypes = {"application/json", "text/json", "text/javascript"};

  Result<nlohmann::json> decode(const HttpResponse& response, std::string_view body) const;
};

}  // namespace platform
