#include "account/screens/MZChatSocketSwitch.h"

#include <optional>

#include "chat/MZSocketManager.h"
#include "platform/foundation/Singletons.h"

namespace {

std::optional<MZChatSocketSwitch::Hooks>& installed() {
  static std::optional<MZChatSocketSwitch::Hooks>* hooks = [] {
    auto* created = new std::optional<MZChatSocketSwitch::Hooks>;
    platform::registerResetHook([created] { created->reset(); });
    return created;
  }();
  return *hooks;
}

}  // namespace

void MZChatSocketSwitch::setHooks(Hooks hooks) { installed() = std::move(hooks); }

void MZChatSocketSwitch::initSocket() {
  if (installed() && installed()->initSocket) {
    installed()->initSocket();
    return;
  }
  MZSocketManager::sharedInstance()->initSocket();
}

void MZChatSocketSwitch::disconnectSocket() {
  if (installed() && installed()->disconnectSocket) {
    installed()->disconnectSocket();
    return;
  }
  // Only a dispatcher that exists has a connection to close: making one here would open a
  // connection just to close it.
  if (auto socket = MZSocketManager::existingInstance()) socket->disconnectSocket();
}
