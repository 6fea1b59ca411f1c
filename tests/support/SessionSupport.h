#pragma once

#include <nlohmann/json.hpp>

#include "account/MZKeyChainController.h"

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

}  // namespace mztest
