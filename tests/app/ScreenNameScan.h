#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

// A storyboard name and identifier some source passes to `ScreenRegistry::instantiate`, and where.
struct ScannedScreen {
  std::string storyboard;
  std::string identifier;
  std::string where;  // file:line
};

struct ScreenScan {
  std::vector<ScannedScreen> screens;
  // Calls whose arguments are computed (a variable, an array element): the registry's recorded
  // requests cover them when they run.
  std::vector<std::string> computed;
};

// Reads every .h and .cpp under `root` and resolves each `instantiate(storyboard, identifier)` (and
// each call of a local wrapper: `instantiate<Screen>(...)`, `instantiateAny(...)`)
// argument that is a string literal or a named string constant (`constexpr const char* kName = "..."`),
// qualified (`MZFoo::kStoryboard`) or not (the constant of the file, of its header, or of the class
// whose member function makes the call).
ScreenScan scanScreenNames(const std::filesystem::path& root);

}  // namespace apptest
