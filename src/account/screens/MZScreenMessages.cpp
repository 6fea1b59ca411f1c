/*
 * Chooses the text for a failed call, passes toasts to MZNotificationManager and builds thumbnail
 * addresses.
 */
#include "account/screens/MZScreenMessages.h"

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"
#include "ui/MZNotificationManager.h"

std::string MZScreenMessages::serverErrorText(const std::optional<platform::Error>& error) {
  // The server's text must also be non-empty; an absent error, a failure of another kind or a
  // blank message gets the fixed text, so no blank toast results.
  if (error && PLServiceError::isServerResponseError(*error) && !error->message.empty()) return error->message;
  return PLServiceError::kServerRequestErrorText;
}

void MZScreenMessages::showServerError(const std::optional<platform::Error>& error) { showToast(serverErrorText(error)); }

void MZScreenMessages::showToast(const std::string& text) { MZNotificationManager::showNotificationwith(nlohmann::json(text)); }

std::string MZScreenMessages::thumbnailURL(const std::string& avatar) { return avatar + MZKeyChainController::kThumbnailSuffix; }
