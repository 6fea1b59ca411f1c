#pragma once

#include <memory>
#include <string>

namespace platform {
class ViewController;
}

// The hooks every screen carries: its appearance and disappearance are page views of the MTA
// analytics service under the screen's class name, a loading indicator left in a disappearing
// screen is hidden, and the document menu's second dismissal is absorbed. Screens neither report
// page views nor remove their indicator themselves.
class PLLifeCycle {
 public:
  // Installs the hooks on the screen layer; start-up calls it once, before any screen exists.
  static void load();

  // A system document menu or document picker (looked up by class name).
  static bool isBugController(const platform::ViewController* controller);
  static bool ignoreSecondDismissForDocumentMenuVC(const platform::ViewController& controller);
  static void setIgnoreSecondDismissForDocumentMenuVC(platform::ViewController& controller, bool ignore);
  // The page name: the screen's class name.
  static std::string pageName(const platform::ViewController& controller);
};
