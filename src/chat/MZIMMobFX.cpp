#include "chat/MZIMMobFX.h"

#include <algorithm>
#include <utility>

#include "chat/MZChatLine.h"
#include "chat/MZKeyChainManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "service/MZServerConfig.h"

namespace {

constexpr const char* kTextTimedOutReply = "请求响应超时";
constexpr const char* kTextChannelError = "信道接入错误";
constexpr const char* kTextServerError = "服务器内部错误";
constexpr const char* kTextTimedOut = "请求超时";
constexpr const char* kTextConnected = "建连成功";
constexpr const char* kTextMaintenance = "服务端维护更新，重启，友好关闭";
constexpr const char* kTextResendFailed = "接收消息失败";

// A chat message (not a notice): its user_mid is its own id. Notices carry the newest message's id.
bool isMessageBody(const nlohmann::json& body) {
  const auto type = body.find("info_type");
  return type != body.end() && type->is_string() &&
         (type->get_ref<const std::string&>() == "message" || type->get_ref<const std::string&>() == "fenxiao_message");
}

std::shared_ptr<MZIMMobFX>& instanceSlot() {
  static std::shared_ptr<MZIMMobFX> instance;
  return instance;
}

}  // namespace

std::shared_ptr<MZIMMobFX> MZIMMobFX::sharedInstance() {
  static const bool registered = [] {
    platform::registerResetHook([] { instanceSlot().reset(); });
    return true;
  }();
  (void)registered;
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_shared<MZIMMobFX>();
  return slot;
}

MZIMMobFX::~MZIMMobFX() {
  timer.invalidate();
  beatTimer.invalidate();
}

void MZIMMobFX::resume(std::int64_t newest, std::vector<PendingRequest> pending, std::int32_t beats) {
  msg_id = newest;
  reqArray = std::move(pending);
  reqIdArray.clear();
  for (const auto& request : reqArray) reqIdArray.push_back(request.reqId);
  beat_time = beats;
}

void MZIMMobFX::initSocketWithToken(const std::string& token, const std::string& channel) {
  if (status != -1) return;
  status = 0;
  reqChannel = channel;
  MZKeyChainManager::sharedInstance().saveToken(token);

  const auto& config = MZServerConfig::current();
  socket = platform::TcpClient::create(weak_from_this());
  const auto port = config.chatSocketPort > 0 && config.chatSocketPort < 65536 ? static_cast<std::uint16_t>(config.chatSocketPort)
                                                                                 : std::uint16_t{0};
  auto started = socket->connect(config.chatSocketHost, port, kConnectTimeout);
  if (!started) {
    platform::logError("chat socket: connect refused: " + started.error().describe());
    status = -1;
    socket.reset();
    return;
  }
  socketRequest(MZChatLine::accessLine(getReqId(), channel, token));
}

bool MZIMMobFX::DeliveredIds::take(std::int64_t id) {
  // The range starting after `id`, and the one before it (which may hold it).
  auto next = ranges_.upper_bound(id);
  if (next != ranges_.begin()) {
    auto before = std::prev(next);
    if (id <= before->second) return false;
    if (before->second == id - 1) {
      before->second = id;
      if (next != ranges_.end() && next->first == id + 1) {
        before->second = next->second;
        ranges_.erase(next);
      }
      return true;
    }
  }
  if (next != ranges_.end() && next->first == id + 1) {
    const auto last = next->second;
    ranges_.erase(next);
    ranges_.emplace(id, last);
    return true;
  }
  ranges_.emplace(id, id);
  if (ranges_.size() > kMaxRanges) ranges_.erase(ranges_.begin());
  return true;
}

bool MZIMMobFX::DeliveredIds::contains(std::int64_t id) const {
  auto next = ranges_.upper_bound(id);
  return next != ranges_.begin() && id <= std::prev(next)->second;
}

void MZIMMobFX::disconnectSocket() {
  // Another shop's lines count from ids of their own: the newest id and what was asked for go too.
  delivered.clear();
  msg_id = 0;
  msgLostArray.clear();
  reqArray.clear();
  reqIdArray.clear();
  reconnection_time = -1;
  // A pending attempt would reopen the line that is being closed for good.
  timer.invalidate();
  beatTimer.invalidate();
  if (!socket) return;
  socket->disconnect();
  if (status != -1) {
    // The old socket's close report comes on a later turn and is not waited for, so that a new
    // connection can be opened at once (the shop switch does); its effect is taken now.
    socket.reset();
    status = -1;
    reconnection_time = 0;
  }
}

void MZIMMobFX::reconnection() {
  initSocketWithToken(MZKeyChainManager::sharedInstance().token(), reqChannel);
}

void MZIMMobFX::sendBeat() {
  if (beat_time >= kBeatsWithoutReply) {
    beatTimer.invalidate();
    reconnection();
  } else {
    ++beat_time;
  }
  socketRequest(MZChatLine::heartbeatLine(msg_id));
}

void MZIMMobFX::socketRequest(const std::string& line) {
  if (!socket) return;
  socket->write(line);
  readData();
}

void MZIMMobFX::readData() {
  if (!socket || socket->queuedReads() >= kMaxQueuedReads) return;
  if (auto d = delegate.lock()) {
    std::weak_ptr<MZIMMobFX> weak = weak_from_this();
    std::weak_ptr<platform::TcpClient> reading = socket;
    const bool ready = d->readyForLines([weak, reading] {
      auto self = weak.lock();
      if (self && self->socket == reading.lock()) self->readData();
    });
    // The reads already queued still take their lines; no more are asked for until the resume.
    if (!ready) return;
  }
  socket->readLine(kReadTimeout);
}

std::string MZIMMobFX::getReqId() const { return MZChatLine::reqIdAt(platform::RunLoop::main().now()); }

void MZIMMobFX::checkLostMsgWithUser_mid(std::int64_t userMid) {
  if (msg_id == 0) {
    msg_id = userMid;
    return;
  }
  // The newest id only moves forward: a re-sent older line finds nothing missing, so a gap is asked
  // for once, not again by every older line answering it.
  if (userMid <= msg_id) return;
  // Unsigned arithmetic: ids at both ends of the range must not overflow the difference.
  const auto gap = static_cast<std::uint64_t>(userMid) - static_cast<std::uint64_t>(msg_id);
  if (gap >= 2) {
    std::int64_t first = msg_id + 1;
    if (gap - 1 > kMaxLostIds) {
      first = userMid - static_cast<std::int64_t>(kMaxLostIds);
      platform::logWarning("chat socket: " + std::to_string(gap - 1) + " messages missing after " + std::to_string(msg_id) +
                           "; asking for the newest " + std::to_string(kMaxLostIds));
    }
    for (std::int64_t id = first; id < userMid; ++id) msgLostArray.push_back(id);
    if (msgLostArray.size() > kMaxLostIds) {
      msgLostArray.erase(msgLostArray.begin(), msgLostArray.end() - static_cast<std::ptrdiff_t>(kMaxLostIds));
    }
  }
  msg_id = userMid;
  askForLostMessages();
}

void MZIMMobFX::askForLostMessages() {
  if (!reqArray.empty()) return;
  // Those pushed meanwhile are not asked for.
  std::erase_if(msgLostArray, [this](std::int64_t id) { return delivered.contains(id); });
  if (msgLostArray.empty()) return;
  const auto reqId = getReqId();
  socketRequest(MZChatLine::lostMessageLine(reqId, msgLostArray));
  PendingRequest request{reqId, std::exchange(msgLostArray, {}), nextRequestSerial_++};
  reqArray.push_back(request);
  reqIdArray.push_back(reqId);
  deleteTimeoutReq(request.serial);
}

void MZIMMobFX::deleteTimeoutReq(std::uint64_t serial) {
  std::weak_ptr<MZIMMobFX> weak = weak_from_this();
  platform::RunLoop::main().schedule(kPendingRequestTimeout, [weak, serial] {
    auto self = weak.lock();
    if (!self) return;
    auto it = std::find_if(self->reqArray.begin(), self->reqArray.end(),
                           [serial](const PendingRequest& r) { return r.serial == serial; });
    if (it == self->reqArray.end()) return;
    const auto index = static_cast<std::size_t>(it - self->reqArray.begin());
    self->reqArray.erase(it);
    self->reqIdArray.erase(self->reqIdArray.begin() + static_cast<std::ptrdiff_t>(index));
    self->askForLostMessages();
  });
}

void MZIMMobFX::closePendingRequest(const std::string& reqId) {
  auto it = std::find_if(reqArray.begin(), reqArray.end(), [&](const PendingRequest& r) { return r.reqId == reqId; });
  if (it == reqArray.end()) return;
  const auto index = static_cast<std::size_t>(it - reqArray.begin());
  reqArray.erase(it);
  reqIdArray.erase(reqIdArray.begin() + static_cast<std::ptrdiff_t>(index));
  askForLostMessages();
}

void MZIMMobFX::handleLine(std::string_view bytes) {
  auto parsed = MZChatLine::parseServerLine(bytes);
  if (!parsed) {
    skippedLines_.warning("chat socket: skipped a line of " + std::to_string(bytes.size()) + " bytes: " + parsed.error().message);
    readData();
    return;
  }
  const auto& line = *parsed;
  switch (line.reqType) {
    case MZChatLine::kHeartbeat:
      if (line.status == 1) {
        socketResultMsg(kTextTimedOutReply);
        return;
      }
      beat_time = 0;
      if (line.body) {
        auto it = line.body->find("user_mid");
        // A reply without an id says nothing about gaps; reading it as 0 would forget the newest id.
        if (auto id = it == line.body->end() ? std::nullopt : MZChatLine::messageIdOf(*it)) checkLostMsgWithUser_mid(*id);
      }
      readData();
      return;
    case MZChatLine::kPush:
      if (line.status == 3) return socketResultMsg(kTextChannelError);
      if (line.status == 2) return socketResultMsg(kTextServerError);
      if (line.status == 1) return socketResultMsg(kTextTimedOut);
      if (line.userMid) {
        msg_id = msg_id == 0 ? *line.userMid : std::max(msg_id, *line.userMid);
        // A message re-sent already is handed on once.
        if ((line.message || (line.body && isMessageBody(*line.body))) && !delivered.take(*line.userMid)) {
          readData();
          return;
        }
      } else {
        platform::logWarning("chat socket: a pushed line without user_mid leaves the newest id at " + std::to_string(msg_id));
      }
      if (line.message) {
        if (auto d = delegate.lock()) d->receiveChatMessage(line.message, line.bodyText);
      } else if (line.body) {
        receiveMessage(*line.body);
      } else {
        platform::logWarning("chat socket: dropped a pushed line whose body is not a JSON object");
      }
      readData();
      return;
    case MZChatLine::kAccess:
      if (line.status == 2) return socketResultMsg(kTextServerError);
      if (line.status == 1) return socketResultMsg(kTextTimedOut);
      if (line.status == 3) return socketResultMsg(kTextChannelError);
      socketResultMsg(kTextConnected);
      readData();
      return;
    case MZChatLine::kMaintenance:
      socketResultMsg(kTextMaintenance);
      readData();
      return;
    case MZChatLine::kServerClose:
      disconnectSocket();
      return;
    case MZChatLine::kResent:
      if (line.status != 0) return socketResultMsg(kTextResendFailed);
      closePendingRequest(line.reqId.value_or(std::string()));
      if (line.body) {
        auto it = line.body->find("user_mid");
        const auto id = it == line.body->end() ? std::nullopt : MZChatLine::messageIdOf(*it);
        if (id) checkLostMsgWithUser_mid(*id);
        // A message pushed already (or re-sent for two requests) is handed on once.
        if (!id || !isMessageBody(*line.body) || delivered.take(*id)) receiveMessage(*line.body);
      } else {
        platform::logWarning("chat socket: dropped a re-sent line whose body is not a JSON object");
      }
      readData();
      return;
    default:
      platform::logInfo("chat socket: ignored a line of reqType " + std::to_string(line.reqType));
      readData();
      return;
  }
}

void MZIMMobFX::receiveMessage(const nlohmann::json& body) {
  if (auto d = delegate.lock()) d->receiveMessage(body);
}

void MZIMMobFX::socketResultMsg(const std::string& text) {
  if (auto d = delegate.lock()) d->socketResultMsg(text);
}

void MZIMMobFX::didConnect(platform::TcpClient& client, const std::string&, std::uint16_t) {
  if (&client != socket.get()) return;
  status = 1;
  reconnection_time = 0;
  timer.invalidate();
  if (!beatTimer.isValid()) {
    std::weak_ptr<MZIMMobFX> weak = weak_from_this();
    beatTimer = platform::RunLoop::main().schedule(
        kBeatInterval,
        [weak] {
          if (auto self = weak.lock()) self->sendBeat();
        },
        true);
  }
}

void MZIMMobFX::didReadLine(platform::TcpClient& client, std::string line, std::int64_t) {
  if (&client != socket.get()) return;
  handleLine(line);
}

void MZIMMobFX::didDisconnect(platform::TcpClient& client, const std::optional<platform::Error>& error) {
  if (&client != socket.get()) return;
  if (error) platform::logWarning("chat socket: connection ended: " + error->describe());
  status = -1;
  if (auto d = delegate.lock()) d->connectionEnded();
  // Closed on purpose: no further attempt.
  if (reconnection_time < 0) {
    reconnection_time = 0;
    return;
  }
  // 1, 2, 4 ... 64 s, then every 64 s until the line is back.
  timer.invalidate();
  std::weak_ptr<MZIMMobFX> weak = weak_from_this();
  const auto step = std::min(reconnection_time, kLastReconnection);
  timer = platform::RunLoop::main().schedule(std::chrono::seconds(std::int64_t{1} << step), [weak] {
    if (auto self = weak.lock()) self->reconnection();
  });
  if (reconnection_time <= kLastReconnection) ++reconnection_time;
}
