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
  PLServiceResponse(nlohmann::json object) : value_(std::make_shared<nlohmann::json>(std::move(object))) {}
  PLServiceResponse(std::shared_ptr<PLTorvaneCache> cache) {
    if (cache) value_ = std::move(cache);
  }
  PLServiceResponse(std::filesystem::path file) : value_(std::move(file)) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
  const nlohmann::json* object() const {
    auto* o = std::get_if<std::shared_ptr<nlohmann::json>>(&value_);
    return o ? o->get() : nullptr;
  }
  // The reply shared with another reader (the reply cache's writer); nobody changes it.
  std::shared_ptr<const nlohmann::json> sharedObject() const {
    auto* o = std::get_if<std::shared_ptr<nlohmann::json>>(&value_);
    return o ? *o : nullptr;
  }
  std::shared_ptr<PLTorvaneCache> cache() const {
    auto* c = std::get_if<std::shared_ptr<PLTorvaneCache>>(&value_);
    return c ? *c : nullptr;
  }
  // The decoded reply for one reader: moved out when no other reader (the reply cache's writer)
  // shares it, else copied; a reply of no object reads as null.
  nlohmann::json takeForReader() {
    auto* o = std::get_if<std::shared_ptr<nlohmann::json>>(&value_);
    if (!o || !*o) return nlohmann::json();
    if (o->use_count() > 1) return **o;
    nlohmann::json taken = std::move(**o);
    value_ = std::monostate{};
    return taken;
  }
  // Moves the decoded reply out when no other reader shares it (else null), leaving nothing.
  nlohmann::json takeObject() {
    auto* o = std::get_if<std::shared_ptr<nlohmann::json>>(&value_);
    nlohmann::json taken;
    if (o && o->use_count() == 1) taken = std::move(**o);
    value_ = std::monostate{};
    return taken;
  }
  std::optional<std::filesystem::path> fileLocation() const {
    auto* f = std::get_if<std::filesystem::path>(&value_);
    return f ? std::optional<std::filesystem::path>(*f) : std::nullopt;
  }

 private:
  // Held by pointer: the completion and the reply cache's writer read one tree.
  std::variant<std::monostate, std::shared_ptr<nlohmann::json>, std::shared_ptr<PLTorvaneCache>, std::filesystem::path>
      value_;
};
