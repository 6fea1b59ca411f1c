#include "platform/net/JsonReplyDecoder.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/foundation/JsonText.h"

namespace platform {

Result<nlohmann::json> JsonReplyDecoder::decode(const HttpResponse& response, std::string_view body) const {
  if (response.statusCode < minimumStatus || response.statusCode > maximumStatus) {
    return Error(Error::kURLDomain, Error::kBadServerResponse,
                 "Request failed: status " + std::to_string(response.statusCode));
  }
  const std::string type = response.mimeType();
  if (!acceptableContentTypes.count(type)) {
    return Error(Error::kURLDomain, Error::kCannotDecodeContent,
                 "Request failed: unacceptable content-type: " + (type.empty() ? std::string("(none)") : type));
  }
  if (std::all_of(body.begin(), body.end(), [](unsigned char c) { return std::isspace(c); })) {
    return Error(Error::kURLDomain, Error::kCannotDecodeContent, "Request failed: the reply is empty");
  }
  // Every later step (copies, the reply cache's write, the mappers) recurses once per level.
  const auto tooDeep = [] {
    return Error(Error::kURLDomain, Error::kCannotDecodeContent, "Request failed: the reply is nested too deeply");
  };
  const auto notJson = [] {
    return Error(Error::kURLDomain, Error::kCannotDecodeContent, "Request failed: the reply is not valid JSON");
  };
  if (listSink) {
    // Bounded as it is read: a long list's reply is read once, and scanned again only to say why it
    // was refused.
    auto value = parseJsonTextStreamingList(body, *listSink);
    if (!value) return jsonTextNestsDeeperThan(body) ? tooDeep() : notJson();
    return std::move(*value);
  }
  if (jsonTextNestsDeeperThan(body)) return tooDeep();
  auto value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) return notJson();
  return value;
}

}  // namespace platform
