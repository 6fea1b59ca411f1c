#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/MZIMMobFXDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/socket/TcpClient.h"
#include "platform/socket/TcpClientDelegate.h"

// The merchant's one live connection to the chat server: access with the chat token, a heartbeat
// every 5 s, reconnection after 1, 2, 4 ... 64 s when the line drops, and requests for the messages
// whose ids were skipped. Every call and every timer runs on the main loop.
class MZIMMobFX : public platform::TcpClientDelegate, public std::enable_shared_from_this<MZIMMobFX> {
 public:
  static constexpr std::uint16_t kDefaultPort = 7071;
  static constexpr auto kConnectTimeout = std::chrono::seconds(30);
  static constexpr auto kReadTimeout = std::chrono::seconds(10);
  static constexpr auto kBeatInterval = std::chrono::seconds(5);
  static constexpr auto kPendingRequestTimeout = std::chrono::seconds(15);
  static constexpr std::int32_t kBeatsWithoutReply = 3;
  static constexpr std::int32_t kLastReconnection = 6;
  // A gap wider than this asks only for the newest ids of it: a damaged id must not make us build
  // (and send) a list of billions.
  static constexpr std::size_t kMaxLostIds = 1000;
  // Every write queues a read; beyond this many waiting reads another one adds nothing but memory.
  static constexpr std::size_t kMaxQueuedReads = 16;

  // The ids of the chat messages handed on. A message may come twice: a heartbeat reply can name an
  // id whose push is still on its way, so the client asks for it and then receives it pushed and
  // re-sent. Notices are not kept: they carry the newest message's id, not one of their own. Kept
  // as ranges of consecutive ids (a burst is one range); past kMaxRanges the oldest go, and a
  // message that old would be handed on again.
  class DeliveredIds {
   public:
    static constexpr std::size_t kMaxRanges = 4096;
    // Records `id`; false when it was recorded already.
    bool take(std::int64_t id);
    bool contains(std::int64_t id) const;
    void clear() { ranges_.clear(); }
    std::size_t rangeCount() const { return ranges_.size(); }

   private:
    std::map<std::int64_t, std::int64_t> ranges_;  // first id -> last id, both included
  };

  struct PendingRequest {
    std::string reqId;
    std::vector<std::int64_t> missing_msgs;
    std::uint64_t serial = 0;  // which time-out belongs to it when two share a reqId
  };

  static std::shared_ptr<MZIMMobFX> sharedInstance();
  MZIMMobFX() = default;
  ~MZIMMobFX() override;

  // Who hears the lines and the connection's ends: the socket manager.
  void setDelegate(std::weak_ptr<MZIMMobFXDelegate> listener) { delegate = std::move(listener); }
  // -1 disconnected, 0 connecting, 1 connected.
  std::int32_t connectionStatus() const { return status; }
  // Attempts scheduled since the last connect; -1 after a close for good.
  std::int32_t reconnections() const { return reconnection_time; }
  // Heartbeats since the last accepted reply.
  std::int32_t beatsWithoutReply() const { return beat_time; }
  // The newest message id known; 0 for none.
  std::int64_t newestId() const { return msg_id; }
  // The socket of the current attempt; none before the first.
  const std::shared_ptr<platform::TcpClient>& currentSocket() const { return socket; }
  bool beating() const { return beatTimer.isValid(); }
  // The lost-message requests out, oldest first, and their ids in the same order.
  const std::vector<PendingRequest>& pendingRequests() const { return reqArray; }
  const std::vector<std::string>& pendingRequestIds() const { return reqIdArray; }
  // Takes up a line where an earlier one left off: the newest id known, the requests still out and
  // the heartbeats not answered.
  void resume(std::int64_t newest, std::vector<PendingRequest> pending = {}, std::int32_t beats = 0);

  void initSocketWithToken(const std::string& token, const std::string& channel);
  void disconnectSocket();
  void reconnection();
  void sendBeat();
  // `line` ends with CR LF.
  void socketRequest(const std::string& line);
  void readData();
  std::string getReqId() const;
  void checkLostMsgWithUser_mid(std::int64_t userMid);
  void deleteTimeoutReq(std::uint64_t serial);

  // One received line, as the socket hands it over.
  void handleLine(std::string_view bytes);

  void receiveMessage(const nlohmann::json& body);
  void socketResultMsg(const std::string& text);

  // TcpClientDelegate: reports of an earlier socket than the current one are ignored.
  void didConnect(platform::TcpClient& client, const std::string& host, std::uint16_t port) override;
  void didReadLine(platform::TcpClient& client, std::string line, std::int64_t tag) override;
  void didDisconnect(platform::TcpClient& client, const std::optional<platform::Error>& error) override;

 private:
  std::weak_ptr<MZIMMobFXDelegate> delegate;
  // -1 disconnected, 0 connecting, 1 connected.
  std::int32_t status = -1;
  // Attempts scheduled since the last connect; -1 after a close for good (compared as unsigned).
  std::int32_t reconnection_time = 0;
  // Heartbeats since the last accepted reply; a new connection keeps the count.
  std::int32_t beat_time = 0;
  // The newest message id known; 0 for none. It only moves forward: a re-sent or late line older
  // than it changes nothing. Forgotten when the connection is closed for good, with `delivered`.
  std::int64_t msg_id = 0;
  std::shared_ptr<platform::TcpClient> socket;
  platform::Timer timer;
  platform::Timer beatTimer;
  // Ids found missing that wait for the pending request to end: one lost-message request is out at
  // a time (the newest kMaxLostIds wait at most).
  std::vector<std::int64_t> msgLostArray;
  std::vector<PendingRequest> reqArray;
  std::vector<std::string> reqIdArray;
  std::string reqChannel;
  // Forgotten when the connection is closed for good (a shop switch, a logout): another shop's
  // lines count from ids of their own.
  DeliveredIds delivered;

  void closePendingRequest(const std::string& reqId);
  // Asks for the ids waiting in msgLostArray that have not come meanwhile, unless a request is out.
  void askForLostMessages();
  std::uint64_t nextRequestSerial_ = 1;
  // Broken lines are the server's to repeat at will; their warnings are few.
  platform::RateLimitedLog skippedLines_;
};
