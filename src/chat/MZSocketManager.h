#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/MZChatAlertSound.h"
#include "chat/MZIMMobFXDelegate.h"
#include "chat/MZSKMessageReceiveModel.h"
#include "chat/MZUserMessageModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/store/ManagedObjectContext.h"

// The one receiver of what the chat server pushes: routes each event by its `info_type` into
// conversation rows, unread state, banners, sounds and the signals the chat screens listen to. Routing runs on
// the main loop; the store work of each event runs on a serial queue, one event at a time, each
// read and write of a conversation row finished and saved before the next event is taken.
class MZSocketManager : public MZIMMobFXDelegate, public std::enable_shared_from_this<MZSocketManager> {
 public:
  static constexpr const char* kChannel = "dkf";
  static constexpr const char* kUnreadMessage = "UnreadMessage";
  static constexpr const char* kReceiveChangeNotifyKey = "ReceiveChangeNotifyKey";
  static constexpr const char* kNewMessageEvent = "NewReceive";
  // The m_id of a conversation row a pushed notice made, or wrote over a row without a message id.
  static constexpr std::int64_t kNoticeMessageId = -999;

  // A new message of the open conversation, or a notice about it as a dictionary.
  using ReceivedObject = std::variant<std::shared_ptr<MZSKMessageReceiveModel>, nlohmann::json>;
  using Row = std::shared_ptr<MZUserMessageModel>;

  // Made on first use, which opens the chat connection.
  static std::shared_ptr<MZSocketManager> sharedInstance();
  // The dispatcher if it was made; null otherwise, and none is made.
  static std::shared_ptr<MZSocketManager> existingInstance();
  MZSocketManager();
  ~MZSocketManager() override;

  // The conversation rows changed: `row` is the conversation as stored, with its uid, unread count
  // and last message (null when several may have changed); `waiting` is set for a waiting
  // customer, whose row is not stored. The inbox's model places the row in its list when it hears it.
  struct ConversationChange {
    ConversationChange(Row row = nullptr, bool waiting = false) : row(std::move(row)), waiting(waiting) {}
    Row row;
    bool waiting = false;
  };
  // A reception notice about a waiting customer: the text to show (empty for none) and its uid.
  struct WaitNotice {
    std::string text;
    std::string uid;
  };
  // What the dispatcher tells whoever listens; every listener holds its subscription for its own
  // lifetime, so one screen appearing never silences another.
  platform::Signal<ReceivedObject> messageReceived;
  platform::Signal<ConversationChange> conversationChanged;
  platform::Signal<WaitNotice> waitReceived;
  // The desktop client signed in (true) or out.
  platform::Signal<bool> webOnline;
  // The reception state the admin chose elsewhere.
  platform::Signal<nlohmann::json> onlineNotice;
  // A chat screen tells the dispatcher it is shown, the conversation of `uid` or the inbox (none),
  // for as long as it holds what this returns (in a platform::Subscriptions) and ends it on leaving.
  // Several may be held at once; each ends only its own.
  [[nodiscard]] std::function<void()> showScreen(std::optional<std::string> uid);
  // The conversation shown, the one shown last while several are; empty when none: its messages
  // are marked read and handed to it, and the others make a banner.
  std::string openConversation() const;
  // The inbox is shown: the other conversations' messages raise no mark on its tab.
  bool inboxShown() const;
  // Whether the store holds the inbox as the server has it: the inbox asked the server since the
  // connection last came up, and every push since reached the store. It ends with the connection
  // (a drop, a close, the application leaving the front) and with a read that failed, so the
  // inbox then asks the server again.
  bool storeFollowsServer() const { return *storeFollowsServer_; }
  // The inbox asked the server for its first page / that read failed.
  void inboxAskedServer();
  void inboxReadFailed();
  // Hand-over notices addressed to this admin, {uid, content}, kept until their conversation opens.
  void keepInvitation(const std::string& uid, const std::string& text);
  const std::vector<nlohmann::json>& invitations() const { return invitations_; }
  // The invitations of conversation `uid`, oldest first, which leave the list.
  std::vector<nlohmann::json> takeInvitations(const std::string& uid);

  void initSocket();
  void disconnectSocket();
  void receiveMessage(const nlohmann::json& body) override;
  void receiveChatMessage(const std::shared_ptr<MZSKMessageReceiveModel>& message, const std::string& bodyText) override;
  void socketResultMsg(const std::string& text) override;
  void connectionEnded() override;
  void handleReceiveMessage(const std::shared_ptr<MZSKMessageReceiveModel>& message);
  void playAlert();
  void deleteWaitNotice(bool all, const std::string& uid);

  void setAlertSound(std::shared_ptr<MZChatAlertSound> sound) { sound_ = std::move(sound); }
  const std::shared_ptr<MZChatAlertSound>& alertSound() const { return sound_; }
  platform::DispatchQueue& queue() { return *queue_; }
  // How many queued events at most share one context and one save. A batch reads its conversation
  // rows with one fetch, so the bound is about how long the screens wait for a save (a few ms), and
  // about the other fetches an event may make, which test each object the batch changed.
  static constexpr std::size_t kStoreBatchLimit = 256;
  // How many events at most wait for the store: a burst the store cannot keep up with makes the
  // main loop wait for room instead of holding every waiting event's row in memory.
  static constexpr std::size_t kStoreBacklogLimit = 1024;
  // The socket stops reading lines once this many events wait, and reads again once a quarter of
  // the limit is left: it never gets to the wait above, so its loop keeps running (the heartbeat).
  static constexpr std::size_t kStoreReadPause = kStoreBacklogLimit / 2;
  bool readyForLines(std::function<void()> resume) override;
  // Events waiting for the store.
  std::size_t storeBacklog() const;
  // A batch's conversation rows are kept, with their context, for the batches after it while
  // keeping them pays: at most kKeptRows of them, and only while at least half of each
  // kKeptRowsJudgedEvery look-ups found a conversation again among the last kKeptRows looked up. A
  // walk over many more conversations never meets a kept row, and held rows only slow the next.
  static constexpr std::size_t kKeptRows = 4096;
  static constexpr std::size_t kKeptRowsJudgedEvery = 256;
  // What became of each stored batch's rows since the dispatcher was made: kept for the next batch,
  // let go because conversations did not come again, or let go because the store changed under
  // them (another write, a failed batch, a shared read that failed).
  struct KeptRowCounts {
    std::size_t kept = 0;
    std::size_t unpaid = 0;
    std::size_t stale = 0;
  };
  KeptRowCounts keptRowCounts() const;
  // 1 stores each event alone, as a comparison for tests.
  void setStoreBatchLimit(std::size_t limit);

 private:
  // The bits of the preferences "11", "5", "1" and "10", in that order (onMaskFromUserInfo).
  static constexpr std::uint32_t kAlertOn = 1, kVibrateOn = 2, kSoundOn = 4, kWaitBannerOn = 8;
  void playAlert(std::uint32_t on);
  void handleReleaseNotice(const nlohmann::json& body);
  void handleReceiveFansNotice(const nlohmann::json& body);
  // Takes the row made for the message: the store work changes it.
  void storeMessageRow(Row row, std::int32_t messageAdminId, bool isOpen);
  // What an event's store work did to the context it was given.
  enum class StoreStep { Unchanged, Changed, Failed };
  class Conversations;
  using StoreTask = std::function<StoreStep(Conversations&)>;
  struct StoreBacklog;
  // Queues `work` on the conversation `uid` for the serial queue; `done` follows on the main loop once
  // its changes are saved. Events queued meanwhile share a context and a save, each applied after the
  // ones before it.
  void storeWork(std::string uid, StoreTask work, std::function<void()> done);
  std::int64_t me() const;

  struct ShownScreens {
    std::uint64_t next = 0;
    // In the order they were shown: an id and the conversation's uid (none: the inbox).
    std::vector<std::pair<std::uint64_t, std::optional<std::string>>> screens;
  };
  // Shared with the resign observer, which clears it without holding the manager.
  std::shared_ptr<bool> storeFollowsServer_ = std::make_shared<bool>(false);
  std::vector<nlohmann::json> invitations_;
  platform::ObserverToken resignObserver_;
  std::shared_ptr<ShownScreens> shown_ = std::make_shared<ShownScreens>();
  std::shared_ptr<StoreBacklog> backlog_;
  std::unique_ptr<platform::DispatchQueue> queue_;
  std::shared_ptr<MZChatAlertSound> sound_;
};
