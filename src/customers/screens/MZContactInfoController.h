#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
  // Shown before the profile loads.
  std::string fans_name;
  std::string fans_avatar;
  std::string uid;
  // A reseller's id; "fenxiao" profiles load by it.
  std::int32_t external_id = 0;
  // "fenxiao", "weixin" or "pelora"; none lets the ids decide (registerType()).
  std::optional<std::string> register_type;

  void setFans_name(std::string name) { fans_name = std::move(name); }
  void setFans_id(std::int32_t id) { fans_id = id; }
  void setBuyer_id(std::int32_t id) { buyer_id = id; }
  void setFans_type(std::int32_t type) { fans_type = type; }
  void setExternal_id(std::int32_t id) { external_id = id; }
  void setRegister_type(std::string type) { register_type = std::move(type); }
  // The given register type, else "fenxiao" for a reseller id, "pelora" for a buyer id, "weixin"
  // for a fan id; empty when no id is known.
  std::string registerType() const;
};
