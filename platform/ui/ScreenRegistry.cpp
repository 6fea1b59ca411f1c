/*
 * Maps storyboard and identifier pairs, and nib names, to factories that build a fresh object on
 * request. Registration has to come first, since a lookup that finds no usable factory returns an
 * Error instead of a controller or view. Beside these maps, a log outside the registry object
 * keeps which screens were registered and which were asked for, and removing a storyboard leaves
 * that log as it was.
 */
#include "platform/ui/ScreenRegistry.h"

#include <algorithm>

#include "platform/foundation/Singletons.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

struct Records {
  std::vector<ScreenRegistry::Registration> registrations;
  std::vector<ScreenRegistry::ScreenName> requests;
};

Records& records() { return resettableSingleton<Records>(); }

}  // namespace

ScreenRegistry& ScreenRegistry::shared() {
  static ScreenRegistry registry;
  return registry;
}

void ScreenRegistry::registerScreen(const std::string& storyboard, const std::string& identifier, ScreenFactory factory) {
  // The factory's target type is read before the move below, which would leave the parameter
  // without a dependable one. Registering a name twice logs two entries, while the map keeps only
  // the later factory.
  records().registrations.push_back({{storyboard, identifier}, &factory.target_type()});
  screens_[{storyboard, identifier}] = std::move(factory);
}

void ScreenRegistry::setInitialScreen(const std::string& storyboard, const std::string& identifier) {
  // The identifier is not checked here; an unknown one surfaces as error 1 from
  // instantiateInitial.
  initial_[storyboard] = identifier;
}

void ScreenRegistry::registerView(const std::string& nib, ViewFactory factory) { views_[nib] = std::move(factory); }

void ScreenRegistry::unregisterStoryboard(const std::string& storyboard) {
  for (auto it = screens_.begin(); it != screens_.end();) {
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    it = it->first.first == storyboard ? screens_.erase(it) : std::next(it);
  }
  initial_.erase(storyboard);
}

bool ScreenRegistry::hasScreen(const std::string& storyboard, const std::string& identifier) const {
  return screens_.count({storyboard, identifier}) != 0;
}

std::vector<ScreenRegistry::ScreenName> ScreenRegistry::screens() const {
  std::vector<ScreenName> names;
  for (const auto& [name, factory] : screens_) names.push_back(name);
  return names;
}

std::vector<ScreenRegistry::Registration> ScreenRegistry::recordedRegistrations() const { return records().registrations; }

std::vector<ScreenRegistry::ScreenName> ScreenRegistry::recordedRequests() const { return records().requests; }

Result<std::shared_ptr<ViewController>> ScreenRegistry::instantiate(const std::string& storyboard,
                                                                    const std::string& identifier) const {
  auto& requests = records().requests;
  const ScreenName name{storyboard, identifier};
  // Logged before the lookup, so failed requests count too; asking for A, B, A leaves A, B.
  if (std::find(requests.begin(), requests.end(), name) == requests.end()) requests.push_back(name);
  auto it = screens_.find(name);
  if (it == screens_.end() || !it->second) {
    return Error(kErrorDomain, 1, "storyboard \"" + storyboard + "\" has no screen \"" + identifier + "\"");
  }
  auto controller = it->second();
  if (!controller) return Error(kErrorDomain, 2, "screen \"" + identifier + "\" of \"" + storyboard + "\" could not be made");
  // Set only once the factory has returned, so code running inside the factory cannot rely on it.
  controller->setStoryboardOrigin(storyboard, identifier);
  return controller;
}

Result<std::shared_ptr<ViewController>> ScreenRegistry::instantiateInitial(const std::string& storyboard) const {
  auto it = initial_.find(storyboard);
  if (it == initial_.end()) return Error(kErrorDomain, 3, "storyboard \"" + storyboard + "\" has no initial screen");
  return instantiate(storyboard, it->second);
}

Result<std::shared_ptr<View>> ScreenRegistry::loadView(const std::string& nib) const {
  auto it = views_.find(nib);
  if (it == views_.end() || !it->second) return Error(kErrorDomain, 4, "no view named \"" + nib + "\"");
  auto view = it->second();
  if (!view) return Error(kErrorDomain, 5, "view \"" + nib + "\" could not be made");
  return view;
}

}  // namespace platform
