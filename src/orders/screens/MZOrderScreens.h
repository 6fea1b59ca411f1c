#pragma once

// Registers the trade screens made by storyboard name and identifier.
struct MZOrderScreens {
  static void registerScreens();
};
