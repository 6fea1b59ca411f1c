#pragma once

// What the chat library needs before first use: its entities in the cache store's model, its part
// of a shop switch (the unread lists and totals and the stored conversations of the old shop are
// forgotten), and its part of a sign-out (the same, once the dispatcher went offline and the socket
// closed).
class MZChatStartup {
 public:
  static constexpr const char* kShopSwitchFollower = "chat";
  static constexpr const char* kSignOutFollower = "chat";
  static void configure();
};
