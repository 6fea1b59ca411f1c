#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/net/HttpRequest.h"

namespace platform {

// Turns (method, URL, parameters) into a request: form-encoded parameters go into the query for
// GET, HEAD and DELETE and into an application/x-www-form-urlencoded body otherwise. Every request
// carries the client's Accept-Language and User-Agent.
class FormRequestBuilder {
 public:
  static constexpr std::int64_t kBadURL = -1000;

  static Result<HttpRequest> requestWithMethod(const std::string& method, const std::string& url,
                                               const nlohmann::json& parameters);
  // The parameters become plain fields, then `body` appends its parts. A file part that could not
  // be read fails the whole request.
  static Result<HttpRequest> multipartFormRequestWithMethod(const std::string& method, const std::string& url,
                                                            const nlohmann::json& parameters,
                                                            const std::function<void(MultipartForm&)>& body);

  static bool encodesParametersInURI(const std::string& method);
  static HttpHeaders defaultHeaders();
};

}  // namespace platform
