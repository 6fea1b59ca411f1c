#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Hook.h"

// "Signed out": the one act every road that ends the session calls (the personal settings' and the
// shop list's logout once the gateway was told, the forced logout's answer, the sign-in screen
// before it signs in again). It tells every folder that follows it, each of which drops its own
// state of the session in its wiring, then ends the credentials and the session's values and drops
// what the account library and the service layer keep of the session. Main loop only.
class MZSignOut {
 public:
  using Follower = std::function<void()>;

  static void signedOut();

  // A folder follows the sign-out under its own name; following again under that name replaces
  // what it followed with before.
  static void follow(const std::string& folder, Follower follower);
  static void unfollow(const std::string& folder);
  // In the order the folders first followed, which is the order they hear a sign-out in.
  static std::vector<std::string> followers();

  // A folder the start-up is to make a follower, declared as a constant at namespace scope in the
  // wiring that makes it one: the start-up check reports "sign-out follower <folder>" while it
  // does not follow.
  class DeclaredFollower {
   public:
    explicit DeclaredFollower(const char* folder);

   private:
    platform::HookDeclaration declaration_;
  };

 private:
  friend class MZSignOutTesting;
};
