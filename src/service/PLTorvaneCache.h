#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/net/HttpRequest.h"

// One delivery from the reply cache: the stored bytes, the file's attributes and the request they
// were read for.
class PLTorvaneCache {
 public:
  struct Attributes {
    std::optional<platform::TimePoint> creationDate;
    std::uintmax_t size = 0;
  };

  PLTorvaneCache(std::string data, Attributes attributes, platform::HttpRequest request)
      : data_(std::move(data)), attributes_(attributes), request_(std::move(request)) {}

  const std::string& data() const { return data_; }
  const Attributes& attributes() const { return attributes_; }
  const platform::HttpRequest& request() const { return request_; }

  std::optional<platform::TimePoint> creationDate() const { return attributes_.creationDate; }
  // Age in seconds by the platform clock; 0 without a creation date.
  double cacheTime() const;
  const std::string& cacheData() const { return data_; }
  // The stored reply; nothing when the bytes do not decode to an object.
  std::optional<nlohmann::json> cacheDictionary() const;

 private:
  std::string data_;
  Attributes attributes_;
  platform::HttpRequest request_;
};
