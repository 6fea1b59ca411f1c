#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonListStream.h"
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
  // A long list of the reply handed over element by element while the body is parsed, on the
  // decoding thread, instead of standing in the tree: the decoded reply holds it empty. Set per
  // request by the call that reads the list so. A reply refused for its status or type hands over
  // nothing; one that stops parsing may have handed over some elements, and fails.
  std::shared_ptr<const JsonListSink> listSink;

  Result<nlohmann::json> decode(const HttpResponse& response, std::string_view body) const;
};

}  // namespace platform
