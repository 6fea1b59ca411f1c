#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/ui/ViewController.h"

// A customer's profile. Callers set one of `fans_id` and `buyer_id`; without `user` the screen
// loads the customer itself.
class MZContactInfoController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Contacts";
  static constexpr const char* kIdentifier = "contactInfo";
  static void registerScreens();

  std::optional<std::int32_t> fans_id;
  std::optional<std::int32_t> buyer_id;
  std::int32_t fans_type = 0;
  nlohmann::json user;
};
