#pragma once

// The money screens by storyboard and identifier. The cashier, made with no arguments where it is
// opened from, is also reachable as "Cashier"/"MZCashierViewController" for screens that build
// before it.
namespace MZFinanceScreens {
inline constexpr const char* kCashierStoryboard = "Cashier";
inline constexpr const char* kCashierIdentifier = "MZCashierViewController";
void registerScreens();
}  // namespace MZFinanceScreens
