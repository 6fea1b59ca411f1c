#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "service/MZServerConfig.h"

// The one place where the application is put together. The app shell's delegate calls `configure`
// once, before the first screen and before the cache store first opens; every process-wide hook a
// later subsystem needs from an earlier one is installed here and nowhere else.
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
  // Every stored entity; an entity registered after the store opened is an error.
  static platform::Result<void> registerEntities();
  static void registerUserAgent();
  static void registerScreens();
  static void registerShopStateResets();
  static void installHooks();
  // The send-to-customer screen's content record, as every share road hands it over.
  static void installSendToCustomerHooks();

  // A declared hook (`platform::Hook`, `platform::HookDeclaration`) that waits for a screen not built
  // yet: `configure` leaves it alone until the screen exists.
  struct WaitingHook {
    const char* hook;
    const char* waitsFor;
  };
  static const std::vector<WaitingHook>& waitingHooks();

  // What `configure` should have done and has not, by name: every declared hook left at its default
  // that is not waiting, every waiting hook that is installed after all (take it off the list), a
  // waiting name no hook declares, a missing screen, stored entity or shop-switch reset. Empty after
  // `configure`.
  static std::vector<std::string> missingHooks();
};
