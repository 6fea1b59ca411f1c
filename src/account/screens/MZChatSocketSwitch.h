#pragma once

#include <functional>

// The chat socket as the shop screens close and reopen it around a shop choice. By default it is
// the chat library's socket manager; a test puts recorders in its place.
class MZChatSocketSwitch {
 public:
  struct Hooks {
    std::function<void()> initSocket;
    std::function<void()> disconnectSocket;
  };
  static void setHooks(Hooks hooks);
  static void initSocket();
  static void disconnectSocket();
};
