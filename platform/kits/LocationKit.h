#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"

namespace platform {

// The phone's positioning and reverse geocoding are outside services: this is the stand-in of ours.
// Managers that are updating receive the fixes and failures a test or the program hands over; the
// geocoder answers with the place marks (or the failure) set for it, on the main loop.

struct LocationFix {
  double latitude = 0;
  double longitude = 0;
};

struct Placemark {
  std::optional<std::string> administrativeArea;  // province
  std::optional<std::string> locality;            // city
  std::optional<std::string> subLocality;         // district
  std::optional<std::string> thoroughfare;        // street
  std::optional<std::string> subThoroughfare;     // street number
};

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void locationManagerDidUpdateLocations(LocationManager&, const std::vector<LocationFix>&) {}
  virtual void locationManagerDidFailWithError(LocationManager&, const Error&) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  // Made through the stand-in so it can reach the updating managers.
  static std::shared_ptr<LocationManager> make();

  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  // The systems this client runs on offer when-in-use authorisation.
  bool offersWhenInUseAuthorization() const { return true; }
  void requestWhenInUseAuthorization();
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdatingLocation() const { return updating_; }

 private:
  friend class LocationStandIn;
  std::weak_ptr<LocationManagerDelegate> delegate_;
  bool updating_ = false;
};

class LocationStandIn {
 public:
  static LocationStandIn& shared();

  // Hands a fix, or a failure, to every manager that is updating now.
  void deliverFix(LocationFix fix);
  void deliverFailure(Error error);
  // What the geocoder answers from now on.
  void setPlacemarks(std::vector<Placemark> placemarks);
  void setGeocodeFailure(Error error);
  // The phone is at a place: the geocoder answers it from now on (no place marks without one), and
  // every updating manager gets the fix. Says how many managers were updating.
  std::size_t arriveAt(LocationFix fix, std::optional<Placemark> place);
  // What the managers and the geocoder were asked, in order: "authorization", "start", "stop",
  // "geocode <lat>,<lng>".
  std::vector<std::string> calls() const { return calls_; }
  std::size_t updatingManagers() const;

 private:
  friend class LocationManager;
  friend class Geocoder;
  std::vector<std::weak_ptr<LocationManager>> managers_;
  std::vector<std::string> calls_;
  Result<std::vector<Placemark>> answer_ = std::vector<Placemark>{};
};

class Geocoder {
 public:
  // The answer comes on a later turn of the main loop.
  static void reverseGeocodeLocation(LocationFix fix, std::function<void(Result<std::vector<Placemark>>)> completion);
};

}  // namespace platform
