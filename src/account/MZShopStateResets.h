#pragma once

#include <functional>
#include <string>
#include <vector>

// Per-shop state kept by subsystems built after this one (the chat message store, the goods data,
// the remembered voucher option): each registers how to drop its state, and a shop switch drops it
// all without knowing those subsystems.
class MZShopStateResets {
 public:
  // A second registration under the same owner replaces the first.
  static void registerReset(const std::string& owner, std::function<void()> reset);
  static void unregisterReset(const std::string& owner);
  // Runs every reset in the order the owners first registered.
  static void resetAll();
  static std::vector<std::string> owners();
};
