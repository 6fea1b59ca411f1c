#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/foundation/Result.h"

namespace platform {

class View;
class ViewController;

// Screens by storyboard name and identifier, and views by nib name, in place of layout files.
// Each folder registers its own at start-up (and tests register theirs); registering a name
// again replaces it. Registrations outlive the per-test reset, as the bundle's files would.
// The registry also records what it was told and asked since the last reset, so start-up can be
// checked against the names code actually opens rather than a list kept by hand.
class ScreenRegistry {
 public:
  using ScreenFactory = std::function<std::shared_ptr<ViewController>()>;
  // A storyboard name and a screen identifier.
  using ScreenName = std::pair<std::string, std::string>;
  struct Registration {
    ScreenName name;
    // The type of the callable registered: the same registering function called twice gives the
    // same type, two places registering one name give two.
    const std::type_info* factory;
  };
  using ViewFactory = std::function<std::shared_ptr<View>()>;
  static constexpr const char* kErrorDomain = "platform.screens";

  static ScreenRegistry& shared();

  void registerScreen(const std::string& storyboard, const std::string& identifier, ScreenFactory factory);
  // The storyboard's initial screen (one that has no identifier of its own, or names one).
  void setInitialScreen(const std::string& storyboard, const std::string& identifier);
  void registerView(const std::string& nib, ViewFactory factory);
  void unregisterStoryboard(const std::string& storyboard);

  // The made screen knows its storyboard and identifier.
  Result<std::shared_ptr<ViewController>> instantiate(const std::string& storyboard, const std::string& identifier) const;
  Result<std::shared_ptr<ViewController>> instantiateInitial(const std::string& storyboard) const;
  Result<std::shared_ptr<View>> loadView(const std::string& nib) const;
  bool hasScreen(const std::string& storyboard, const std::string& identifier) const;
  // Every registered screen, by name.
  std::vector<ScreenName> screens() const;

  // Since the last reset of the singletons: every screen registration in the order made (a name
  // registered twice is there twice), and every name passed to `instantiate`, each once, in the
  // order first asked, whether it resolved or not.
  std::vector<Registration> recordedRegistrations() const;
  std::vector<ScreenName> recordedRequests() const;

 private:
  ScreenRegistry() = default;
  std::map<std::pair<std::string, std::string>, ScreenFactory> screens_;
  std::map<std::string, std::string> initial_;
  std::map<std::string, ViewFactory> views_;
};

}  // namespace platform
