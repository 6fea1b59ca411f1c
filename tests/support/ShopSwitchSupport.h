#pragma once

#include "account/MZShopSwitch.h"

// Tells the folders that follow a shop switch of one, without the session's part of it (which asks
// the gateway for the new shop's permissions): a test of one follower checks what that folder drops.
class MZShopSwitchTesting {
 public:
  static void tellFollowers(const MZShopChoice& chosen = {}) { MZShopSwitch::tellFollowers(chosen); }
};
