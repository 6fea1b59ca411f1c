#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

class PLTorvaneCache;

// What a service completion receives as its reply: nothing, the decoded reply of a data or upload
// task, the cache record of a delivery from the reply cache, or the file of a download.
class PLServiceResponse {
 public:
  PLServiceResponse() = default;
  PLServiceResponse(nlohmann::json object) : value_(std::move(object)) {}
  PLServiceResponse(std::shared_ptr<PLTorvaneCache> cache) {
    if (cache) value_ = std::move(cache);
  }
  PLServiceResponse(std::filesystem::path file) : value_(std::move(file)) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
  const nlohmann::json* object() const { return std::get_if<nlohmann::json>(&value_); }
  std::shared_ptr<PLTorvaneCache> cache() const {
    auto* c = std::get_if<std::shared_ptr<PLTorvaneCache>>(&value_);
    return c ? *c : nullptr;
  }
  std::optional<std::filesystem::path> fileLocation() const {
    auto* f = std::get_if<std::filesystem::path>(&value_);
    return f ? std::optional<std::filesystem::path>(*f) : std::nullopt;
  }

 private:
  std::variant<std::monostate, nlohmann::json, std::shared_ptr<PLTorvaneCache>, std::filesystem::path> value_;
};
