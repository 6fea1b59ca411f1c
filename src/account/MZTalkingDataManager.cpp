#include "account/MZTalkingDataManager.h"

#include "platform/kits/AnalyticsKit.h"
#include "service/MZServerConfig.h"

void MZTalkingDataManager::initTalkingData() {
  auto kit = platform::AnalyticsKit::shared();
  kit->setExceptionReportsEnabled(true);
  kit->sessionStarted(MZServerConfig::current().appId, kChannel);
}

void MZTalkingDataManager::sendApnsEvent(const std::string& type, const std::optional<std::string>& message,
                                         bool inBackground) {
  platform::AnalyticsKit::shared()->trackEvent(
      "receive_push_message", "",
      {{"type", type}, {"msg", message.value_or("")}, {"mode", inBackground ? "Background" : "Foreground"}});
}

void MZTalkingDataManager::sendEvent(const std::string& name) {
  platform::AnalyticsKit::shared()->trackEvent(name, "", {});
}

void MZTalkingDataManager::sendEvent(const std::string& name, const std::optional<std::string>& message) {
  platform::AnalyticsKit::shared()->trackEvent(name, "", {{"msg", message.value_or("")}});
}
