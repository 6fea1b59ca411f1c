#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/MZShopChoice.h"
#include "platform/foundation/Hook.h"

// "A shop was chosen": the one act every road that switches shops calls (the shop list, the
// certification form), once the gateway took the choice. It makes the chosen shop the session's,
// drops what the account library keeps of the old shop, and tells every folder that follows the
// switch, each of which drops its own old-shop state in its wiring. Main loop only.
class MZShopSwitch {
 public:
  using Follower = std::function<void(const MZShopChoice& chosen)>;

  static void shopChosen(const MZShopChoice& chosen);

  // A folder follows the switch under its own name; following again under that name replaces
  // what it followed with before.
  static void follow(const std::string& folder, Follower follower);
  static void unfollow(const std::string& folder);
  // In the order the folders first followed, which is the order they hear a switch in.
  static std::vector<std::string> followers();

  // A folder the start-up is to make a follower, declared as a constant at namespace scope in the
  // wiring that makes it one: the start-up check reports "shop-switch follower <folder>" while it
  // does not follow.
  class DeclaredFollower {
   public:
    explicit DeclaredFollower(const char* folder);

   private:
    platform::HookDeclaration declaration_;
  };

 private:
  friend class MZShopSwitchTesting;
  static void tellFollowers(const MZShopChoice& chosen);
};
