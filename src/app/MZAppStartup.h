#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "service/MZServerConfig.h"

// The one place where the application is put together. The app shell's delegate calls `configure`
// once, before the first screen and before the cache store first opens. Each folder wires itself
// (`MZ<Folder>Wiring::wire()` beside its screens); this calls them, and nothing else calls them.
class MZAppStartup {
 public:
  // The product name the web pages see after the platform agent, with the short version.
  static constexpr const char* kUserAgentProduct = "pelora_xsm_ios";

  // Takes the home folder's instance lock first: an error (with a message for the user) when another
  // instance runs on the same home folder, and the program must not start.
  static platform::Result<void> configure(const MZServerConfig& config);
  // The application's identity and the home folder's instance lock, the first part of `configure`;
  // the delegate takes it before the hot patch, which must run before the rest.
  static platform::Result<void> takeInstanceLock();

  // The parts of `configure`, for tests that set up only what they exercise.
  static void registerUserAgent();
  // Every folder's `wire()` (its stored entities, screens, shop-switch followers and the hooks it
  // installs for the folders below it), in layer order: the models, then the kit and the screens,
  // then the shell. The account library's part is `MZAccountStartup::configure`, which needs the
  // servers and the device; it runs before.
  static void wire();

  // A declared hook (`platform::Hook`, `platform::HookDeclaration`) that waits for a screen not built
  // yet: `configure` leaves it alone until the screen exists.
  struct WaitingHook {
    const char* hook;
    const char* waitsFor;
  };
  static const std::vector<WaitingHook>& waitingHooks();

  // What `configure` should have done and has not, by name: every declared hook left at its default
  // that is not waiting, every waiting hook that is installed after all (take it off the list), a
  // waiting name no hook declares, a screen some code asked the screen registry for since the last
  // reset that is not registered, a stored entity a store declares that the cache model lacks, a
  // shop-switch follower a wiring declares that does not follow. Empty after `configure`.
  static std::vector<std::string> missingHooks();
};
