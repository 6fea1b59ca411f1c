/*
 * Both checks read the shared source's present authorization and hand it to one helper, which
 * decides the answer and shows the alert on a denial.
 */
#include "ui/MZDeviceAccess.h"

#include <optional>

#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "ui/MZBlockAlertView.h"

namespace {

bool allowedOrTold(platform::MediaAuthorization status, const char* message) {
  if (status != platform::MediaAuthorization::Denied) return true;
  // Shown before false is returned, so the caller needs no message of its own.
  MZBlockAlertView::initWithTitle("", message, nullptr, "好的", std::nullopt)->show();
  return false;
}

}  // namespace

bool MZDeviceAccess::checkPhotoPermission() {
  return allowedOrTold(platform::AlbumSource::shared()->authorization(), kPhotoDeniedMessage);
}

bool MZDeviceAccess::checkCameraPermission() {
  return allowedOrTold(platform::CameraSource::shared()->authorization(), kCameraDeniedMessage);
}
