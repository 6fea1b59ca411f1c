#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"

namespace platform {
class NamedPasteboard;
}

// A device identifier that stays across launches, reinstallation and the other applications of
// the machine: a local record in the user defaults, up to 100 shared named pasteboard slots that
// vote, a keychain copy, and the copy of this run. The first call of a run reconciles them.
class Quorvin_OpenUDID {
 public:
  static constexpr const char* kErrorDomain = "org.OpenUDID";
  static constexpr const char* kDefaultsKey = "OpenUDID";
  static constexpr const char* kUDIDKey = "OpenUDID";
  static constexpr const char* kAppUIDKey = "OpenUDID_appUID";
  static constexpr const char* kCreatedTSKey = "OpenUDID_createdTS";
  static constexpr const char* kSlotKey = "OpenUDID_slot";
  static constexpr const char* kOptOutTSKey = "OpenUDID_optOutTS";
  static constexpr const char* kSlotPrefix = "org.OpenUDID.slot.";
  static constexpr const char* kPasteboardType = "org.OpenUDID";
  static constexpr int kSlotCount = 100;
  static constexpr const char* kKeychainName = "UUID.HarrowenStatistics";
  static constexpr const char* kKeychainAccessGroup = "com.novra.mzv.HarrowenStatistics";
  static constexpr const char* kOptedOutValue = "0000000000000000000000000000000000000000";

  static std::string value();
  // `error`, when given, says where the identifier came from (codes 0, 1 and 2).
  static std::string valueWithError(std::optional<platform::Error>* error);
  static void setOptOut(bool optOut);

  static std::string _generateFreshOpenUDID();
  static nlohmann::json _getDictFromPasteboard(const platform::NamedPasteboard& pasteboard);
  static void _setDict(const nlohmann::json& record, platform::NamedPasteboard& pasteboard);

  static std::optional<std::string> getUDIDFromKeyChain();
  static bool settUDIDToKeyChain(const std::string& udid);
  static bool updateUDIDInKeyChain(const std::string& udid);
  static bool removeUDIDFromKeyChain();
};
