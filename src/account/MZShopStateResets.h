#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Hook.h"

class MZTeamModel;

// Per-shop state kept by subsystems built after this one (the chat message store, the goods data,
// the remembered voucher option): each registers how to drop its state, and a shop switch drops it
// all without knowing those subsystems. A reset that takes the shop also learns what the newly
// chosen shop allows.
class MZShopStateResets {
 public:
  using Reset = std::function<void()>;
  // The shop is null when state is dropped without a new shop (no shop chosen yet).
  using ShopReset = std::function<void(const MZTeamModel* chosen)>;

  // A second registration under the same owner replaces the first.
  static void registerReset(const std::string& owner, Reset reset);
  static void registerReset(const std::string& owner, ShopReset reset);
  static void unregisterReset(const std::string& owner);
  // Runs every reset in the order the owners first registered.
  static void resetAll();
  // The same, for a switch to `chosen`.
  static void resetAll(const MZTeamModel& chosen);
  static std::vector<std::string> owners();

  // An owner the start-up is to register, declared as a constant at namespace scope in the wiring
  // that registers it: the start-up check reports "shop-switch reset <owner>" while it is missing.
  class DeclaredOwner {
   public:
    explicit DeclaredOwner(const char* owner);

   private:
    platform::HookDeclaration declaration_;
  };
};
