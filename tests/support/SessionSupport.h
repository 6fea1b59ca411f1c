#pragma once

#include <nlohmann/json.hpp>

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "platform/foundation/UserDefaults.h"

namespace mztest {

// Puts values into the stored session, by the keys it is stored under ("prf_un" the account, "prf_nn"
// the nickname, "prf_ai" the admin id, "prf_tn", "prf_ti", "prf_tr" the shop's name, id and rights
// flag), a null dropping its key, and has the session read it again: a test sets up the part of a
// signed-in session it needs the way the session itself keeps it.
inline void storeSession(const nlohmann::json& values) {
  nlohmann::json stored = MZKeyChainController::getUserTeamData();
  for (const auto& [key, value] : values.items()) {
    if (value.is_null()) {
      stored.erase(key);
    } else {
      stored[key] = value;
    }
  }
  MZKeyChainController::saveUserTeamData(stored);
}

// The clerk's level as the session stores it from the gateway's code.
inline void storeLevel(std::int64_t gatewayCode) {
  platform::UserDefaults::standard().set("UserLevel", MZPermissionList::fetchTypeWithIndex(gatewayCode));
}

// The shop's company id, and its name when given, as the session stores them (none drops the id),
// read again by the session.
inline void storeCompany(const std::optional<std::int64_t>& id) {
  platform::UserDefaults::standard().set("company_id", id ? nlohmann::json(*id) : nlohmann::json());
  MZKeyChainController::sharedInstance()->reloadData();
}
inline void storeCompany(const std::optional<std::int64_t>& id, const std::string& name) {
  platform::UserDefaults::standard().set("company_name", name);
  storeCompany(id);
}

}  // namespace mztest
