#include "service/MZErrorToast.h"

#include "service/MZServiceEnvironment.h"

void MZErrorToast::show(const std::optional<platform::Error>& error, const std::string& fallback) {
  // Only the server's own words are fit to show; a transport error's text is for the log.
  if (error && PLServiceError::isServerResponseError(*error) && !error->message.empty()) {
    MZServiceEnvironment::showToast(error->message);
  } else {
    MZServiceEnvironment::showToast(fallback);
  }
}
