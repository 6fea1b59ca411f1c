/*
 * Simulates positioning and reverse geocoding through one shared object that holds weak references
 * to the managers, a log of calls and the geocoder's current answer. A manager has to come from
 * make() to be found; it then receives fixes and failures only while updating, directly on the
 * deliverer's call stack. Geocoding answers are posted to the main loop instead.
 */
#include "platform/kits/LocationKit.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

namespace platform {

std::shared_ptr<LocationManager> LocationManager::make() {
  auto manager = std::make_shared<LocationManager>();
  auto& managers = LocationStandIn::shared().managers_;
  // Expired entries are pruned at each creation, since a destroyed manager does not remove itself.
  std::erase_if(managers, [](const auto& weak) { return weak.expired(); });
  managers.push_back(manager);
  return manager;
}

void LocationManager::requestWhenInUseAuthorization() { LocationStandIn::shared().calls_.push_back("authorization"); }

void LocationManager::startUpdatingLocation() {
  updating_ = true;
  LocationStandIn::shared().calls_.push_back("start");
}

void LocationManager::stopUpdatingLocation() {
  updating_ = false;
  LocationStandIn::shared().calls_.push_back("stop");
}

LocationStandIn& LocationStandIn::shared() { return resettableSingleton<LocationStandIn>(); }

std::size_t LocationStandIn::updatingManagers() const {
  return static_cast<std::size_t>(std::count_if(managers_.begin(), managers_.end(), [](const auto& weak) {
    auto manager = weak.lock();
    return manager && manager->updating_;
  }));
}

void LocationStandIn::deliverFix(LocationFix fix) {
  // A copy: a delegate may stop its manager or make another.
  const auto managers = managers_;
  for (const auto& weak : managers) {
    auto manager = weak.lock();
    // Tested at each manager's turn, so one stopped by an earlier delegate in this round is
    // skipped, and one made during the round waits for the next fix.
    if (!manager || !manager->updating_) continue;
    if (auto delegate = manager->delegate_.lock()) delegate->locationManagerDidUpdateLocations(*manager, {fix});
  }
}

void LocationStandIn::deliverFailure(Error error) {
  const auto managers = managers_;
  for (const auto& weak : managers) {
    auto manager = weak.lock();
    if (!manager || !manager->updating_) continue;
    if (auto delegate = manager->delegate_.lock()) delegate->locationManagerDidFailWithError(*manager, error);
  }
}

void LocationStandIn::setPlacemarks(std::vector<Placemark> placemarks) { answer_ = std::move(placemarks); }

void LocationStandIn::setGeocodeFailure(Error error) { answer_ = std::move(error); }

std::size_t LocationStandIn::arriveAt(LocationFix fix, std::optional<Placemark> place) {
  // The place is set before the fix goes out, so a delegate that geocodes inside its callback gets
  // this place. The count is also taken first: two managers that stop on the fix still count as 2.
  setPlacemarks(place ? std::vector<Placemark>{std::move(*place)} : std::vector<Placemark>{});
  const auto reached = updatingManagers();
  deliverFix(fix);
  return reached;
}

void Geocoder::reverseGeocodeLocation(LocationFix fix, std::function<void(Result<std::vector<Placemark>>)> completion) {
  auto& standIn = LocationStandIn::shared();
  char where[64];
  std::snprintf(where, sizeof where, "geocode %.6f,%.6f", fix.latitude, fix.longitude);
  standIn.calls_.push_back(where);
  // The answer is copied at the time of the request, so a later setPlacemarks does not change one
  // already queued.
  RunLoop::main().post([answer = standIn.answer_, completion = std::move(completion)]() mutable {
    if (completion) completion(std::move(answer));
  });
}

}  // namespace platform
