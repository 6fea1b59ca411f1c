#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The chat admin's preference switches and reception state, and the per-shop list of customers
// announced as new fans, kept in the standard user defaults.
class MZPreferenceDataManager {
 public:
  static constexpr const char* kPreferenceKey = "preference_userinfo";
  static constexpr const char* kNewUserKeyPrefix = "preference_newuserinfo";

  static MZPreferenceDataManager& sharedInstance();

  // A new installation gets the first-run table; a state left as "4" by older builds (which stored
  // the item id in place of a state) becomes "1", the state a missing value reads as.
  MZPreferenceDataManager();

  // The reception state: "0" offline, "1" online, "2" busy; "1" when none is stored.
  std::string statusFromUserInfo();
  void setStatusWithStatus(const std::string& status);
  // Whether the item's stored value is exactly "1"; items "4" and "11" read as on while unset.
  bool isOnFromUserInfoWithItem(const std::string& item);
  // Several items with one read of the stored preferences: bit i is set when items[i] is on, as
  // isOnFromUserInfoWithItem answers it (at most 32 items). A pushed message asks for four.
  std::uint32_t onMaskFromUserInfo(std::initializer_list<std::string_view> items);
  void setUserInfoWithItem(const std::string& item, bool isOn);

  // The user-defaults key of the current shop's new-fan list.
  std::string getNewUserPreference() const;
  void addNewUserWithId(const nlohmann::json& userId);
  bool hasNewUserWithId(const nlohmann::json& userId) const;
  bool hasAnyNewUser() const;
  void removeNewUserWithId(const nlohmann::json& userId);

  // The storage key of an item id; "" for ids outside the table.
  static std::string keyForItem(const std::string& item);
  // How the preference screens describe an item: "title", "id" and "isOnLB" "0" (item "11" has no
  // "isOnLB"); null for ids outside the table.
  static nlohmann::json itemDescriptor(const std::string& item);

 private:
  // The stored dictionary, storing the first-run table first when there is none.
  nlohmann::json preferencesForReading();
  void store(const std::string& key, const std::string& value);
  nlohmann::json newUsers() const;
};
