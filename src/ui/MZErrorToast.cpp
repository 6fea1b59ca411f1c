/*
 * Passes the error and the fallback text on to the service's notification unchanged.
 */
#include "ui/MZErrorToast.h"

#include "service/MZService.h"

void MZErrorToast::show(const std::optional<platform::Error>& error, const std::string& fallback) {
  MZService::showNotificationwithError(error, fallback);
}
