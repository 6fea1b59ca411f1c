/*
 * Checks the registry of hooks: a hook is listed from construction to destruction, and its state
 * is asked for at the moment of the query.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/Hook.h"
#include "platform/foundation/Singletons.h"

namespace {

// Empty means no such hook is listed, which differs from false, a listed hook with nothing
// installed.
std::optional<bool> installedState(const std::string& name) {
  for (const auto& hook : platform::declaredHooks()) {
    if (hook.name == name) return hook.installed();
  }
  return std::nullopt;
}

TEST(Hook, IsListedWithItsStateWhileItExistsAndEmptiedByTheReset) {
  {
    platform::Hook<int(int)> twice("test twice");
    EXPECT_EQ(installedState("test twice"), false);
    EXPECT_FALSE(twice.get());

    twice.set([](int n) { return 2 * n; });
    EXPECT_EQ(installedState("test twice"), true);
    EXPECT_EQ(twice.get()(21), 42);

    // The reset removes the function but not the declaration, so the hook stays listed as not
    // installed.
    platform::resetAllSingletons();
    EXPECT_FALSE(twice.installed());
    EXPECT_EQ(installedState("test twice"), false);
  }
  EXPECT_EQ(installedState("test twice"), std::nullopt);
}

TEST(Hook, ADeclarationAsksItsOwnerAndTheListIsInNameOrder) {
  bool set = false;
  // Declared in reverse name order, so a list kept in order of declaration would fail the check
  // below.
  platform::HookDeclaration later("test b", [&] { return set; });
  platform::HookDeclaration earlier("test a", [] { return true; });
  EXPECT_EQ(installedState("test b"), false);
  set = true;
  EXPECT_EQ(installedState("test b"), true);

  std::vector<std::string> names;
  for (const auto& hook : platform::declaredHooks()) names.push_back(hook.name);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace
