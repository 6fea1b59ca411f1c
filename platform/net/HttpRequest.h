#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/MultipartForm.h"

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One HTTP request as a value; only the transport turns it into a connection.
struct HttpRequest {
  std::string method = "GET";
  std::string url;  // absolute
  HttpHeaders headers;
  // At most one of the three bodies is set.
  std::string body;
  std::optional<MultipartForm> multipart;
  std::optional<std::filesystem::path> bodyFile;
  // Longest quiet spell (no byte sent or received) before the request fails with a time-out.
  std::chrono::milliseconds timeout{30000};
  // Most bytes of reply body taken, a resumed download's earlier part included; a longer body
  // ends the exchange with -1103 and keeps no file. 0 leaves the transport's own bound.
  std::int64_t maximumBodySize = 0;

  // The last value of a header, compared without regard to case; "" when absent.
  std::string header(std::string_view name) const;
  void setHeader(std::string name, std::string value);
};

// What the server answered, before the body is decoded.
struct HttpResponse {
  int statusCode = 0;
  HttpHeaders headers;
  std::string url;

  std::string header(std::string_view name) const;
  // The media type of Content-Type, lower case, without parameters.
  std::string mimeType() const;
};

}  // namespace platform
