/*
 * Records share requests in one process-wide object: showShareSheetWithSort appends an entry and
 * raises the showing flag, and dismissWithAnimation lowers the flag but keeps the entries.
 */
#include "web/MZShareController.h"

#include "platform/foundation/Singletons.h"

MZShareController& MZShareController::shareInstance() {
  static MZShareController* shared = [] {
    auto* made = new MZShareController();
    // The reset assigns a fresh value in place, so references already handed out stay valid while
    // the requests and the flag are cleared.
    platform::registerResetHook([made] { *made = MZShareController(); });
    return made;
  }();
  return *shared;
}

void MZShareController::showShareSheetWithSort(const std::vector<std::string>& sort, const std::string& title,
                                               const std::string& shortTitle, const std::string& url,
                                               const std::string& image, const std::string& thumbImage,
                                               const std::optional<std::vector<std::string>>& productImageUrls,
                                               Handler handler, std::shared_ptr<platform::ViewController> controller) {
  // Only the presence of the handler and the controller is kept; neither is called or held.
  requests_.push_back({sort, title, shortTitle, url, image, thumbImage, productImageUrls, static_cast<bool>(handler),
                       controller != nullptr});
  showing_ = true;
}

void MZShareController::dismissWithAnimation(bool) { showing_ = false; }
