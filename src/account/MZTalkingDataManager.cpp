/*
 * Passes usage events to the shared analytics kit, giving each an empty second argument and, where
 * there is detail, a small map of text parameters. It keeps no state of its own.
 */
#include "account/MZTalkingDataManager.h"

#include "platform/kits/AnalyticsKit.h"

void MZTalkingDataManager::initTalkingData() {
  auto kit = platform::AnalyticsKit::shared();
  kit->setExceptionReportsEnabled(true);
  kit->sessionStarted(kAppId, kChannel);
}

// A missing message is sent as empty text, so "msg" is present in every push event.
void MZTalkingDataManager::sendApnsEvent(const std::string& type, const std::optional<std::string>& message,
                                         bool inBackground) {
  platform::AnalyticsKit::shared()->trackEvent(
      kPushEvent, "",
      {{"type", type}, {"msg", message.value_or("")}, {"mode", inBackground ? "Background" : "Foreground"}});
}

void MZTalkingDataManager::sendEvent(const std::string& name) {
  platform::AnalyticsKit::shared()->trackEvent(name, "", {});
}

// Even with no message this form sends an empty "msg", while the one-argument form sends no
// parameters.
void MZTalkingDataManager::sendEvent(const std::string& name, const std::optional<std::string>& message) {
  platform::AnalyticsKit::shared()->trackEvent(name, "", {{"msg", message.value_or("")}});
}

void MZTalkingDataManager::sendOrderEventType(const std::string& type) {
  platform::AnalyticsKit::shared()->trackEvent(kOrderEvent, "", {{"type", type}});
}
