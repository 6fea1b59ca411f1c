#pragma once

// The marketing screens by storyboard and identifier.
namespace MZMarketScreens {
inline constexpr const char* kMarket = "Market";
inline constexpr const char* kFullMarket = "FullMarket";
void registerScreens();
}  // namespace MZMarketScreens
