/*
 * Plays the chat server for tests. The line server reports connections and lines through the
 * events given to it; handleLine() picks a responder, records the line and returns the answer for
 * sending. The test's thread changes answers and reads the records under the same mutex, while
 * pushes and raw bytes go straight to the line server. Each recorded event also wakes the main
 * loop, so a waiting test looks again.
 */
#include "tests/support/chat/ChatTestServer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "local-platform/LineServer.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/chat/ChatLines.h"

namespace mztest {

struct ChatTestServer::Impl {
  // Client lines are small; a large cap only keeps a broken client from growing the buffer for ever.
  static constexpr std::size_t kServerLineCap = 1024 * 1024;

  // The three handlers are, in order, a client connected, a line arrived, a client left. Each lets
  // go of the mutex before waking the test, which is likely to want it next.
  localplatform::LineServer::Events events() {
    return {[this](std::size_t index) {
              {
                std::lock_guard lock(mutex);
                // Indexes start at 0, so the first connection makes the count 1.
                connections = index + 1;
                connected = true;
              }
              wakeTest();
            },
            [this](std::size_t index, const std::string& line) { return handleLine(index, line); },
            [this](std::size_t) {
              {
                std::lock_guard lock(mutex);
                connected = false;
              }
              wakeTest();
            }};
  }

  // A line is recorded once its answer is made, so a test that saw the request recorded knows the
  // answer came from what the server held at that time (and goes out before anything sent later).
  std::vector<std::string> handleLine(std::size_t index, const std::string& line) {
    // With exceptions off, a broken line parses to a discarded value; it is turned into null,
    // which is what Received promises for a line that is not JSON.
    auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded()) json = nullptr;
    // Stays empty while stalled or when the line is not a JSON object: the line is then recorded
    // but gets no answer.
    Responder responder;
    {
      std::lock_guard lock(mutex);
      if (!stalled && json.is_object()) {
        const auto typeIt = json.find("reqType");
        // A missing or non-integer reqType counts as 0, so on(0, ...) answers such requests.
        const int type = typeIt != json.end() && typeIt->is_number_integer() ? typeIt->get<int>() : 0;
        // One-time answers come first, then the standing one, then the built-in. A used-up queue
        // stays in the map empty, hence the check for both.
        if (auto it = onceAnswers.find(type); it != onceAnswers.end() && !it->second.empty()) {
          responder = std::move(it->second.front());
          it->second.pop_front();
        } else if (auto standing = answers.find(type); standing != answers.end()) {
          responder = standing->second;
        } else {
          // Only made here and called later, because builtInAnswer() takes the mutex itself and
          // would deadlock under this lock.
          responder = [this, type](const nlohmann::json& request) { return builtInAnswer(type, request); };
        }
      }
    }
    // Outside the lock: a responder may read the server.
    std::vector<std::string> out;
    if (responder) out = responder(json);
    {
      std::lock_guard lock(mutex);
      // The parsed line is moved into the record, so this has to come after the responder has read
      // it.
      received.push_back({index, line, std::move(json)});
    }
    wakeTest();
    return out;
  }

  std::vector<std::string> builtInAnswer(int type, const nlohmann::json& request) {
    std::lock_guard lock(mutex);
    return chatline::standardAnswer(type, request, messages);
  }

  // The map is sorted by id, so its last key is the newest: 9 for ids 9 and 5, whichever was
  // stored first. The caller holds the mutex.
  std::int64_t newestLocked() const { return messages.empty() ? 0 : messages.rbegin()->first; }

  // A test waiting in runUntil() sleeps until the main loop gets work; what the server saw is
  // news for it too.
  static void wakeTest() { platform::RunLoop::main().post([] {}); }

  mutable std::mutex mutex;  // guards what follows
  std::map<int, Responder> answers;
  std::map<int, std::deque<Responder>> onceAnswers;
  bool stalled = false;
  std::map<std::int64_t, nlohmann::json> messages;
  std::vector<Received> received;
  std::size_t connections = 0;
  bool connected = false;

  localplatform::LineServer server{events(), kServerLineCap};  // last: its events read what is above
};

ChatTestServer::ChatTestServer() : impl_(std::make_unique<Impl>()) {}
ChatTestServer::~ChatTestServer() = default;

std::uint16_t ChatTestServer::port() const { return impl_->server.port(); }

void ChatTestServer::on(int reqType, Responder responder) {
  std::lock_guard lock(impl_->mutex);
  impl_->answers[reqType] = std::move(responder);
}

void ChatTestServer::once(int reqType, Responder responder) {
  std::lock_guard lock(impl_->mutex);
  impl_->onceAnswers[reqType].push_back(std::move(responder));
}

// Replaces only the standing answer: answers queued with once() are still used first.
void ChatTestServer::silence(int reqType) {
  on(reqType, [](const nlohmann::json&) { return std::vector<std::string>{}; });
}

void ChatTestServer::stall(bool stalled) {
  std::lock_guard lock(impl_->mutex);
  impl_->stalled = stalled;
}

void ChatTestServer::storeMessage(std::int64_t userMid, nlohmann::json body) {
  std::lock_guard lock(impl_->mutex);
  // Storing an id again replaces its body.
  impl_->messages[userMid] = std::move(body);
}

void ChatTestServer::push(std::int64_t userMid, nlohmann::json body) {
  // Stored before it is sent, so a client that reacts to the push at once finds the server already
  // knowing the message.
  storeMessage(userMid, body);
  send(chatline::push(userMid, body));
}

std::int64_t ChatTestServer::newestMid() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->newestLocked();
}

void ChatTestServer::send(std::string bytes) { impl_->server.send(std::move(bytes)); }

void ChatTestServer::send(std::shared_ptr<const std::string> bytes) { impl_->server.send(std::move(bytes)); }

// Cuts may come unsorted, repeated or past the end. For 10 bytes and cuts 7, 3, 3, 50 the chunks
// are 0-3, 3-7 and 7-10: the second 3 adds nothing, and 50 is brought down to 10.
void ChatTestServer::sendSplit(const std::string& bytes, std::vector<std::size_t> cuts) {
  std::sort(cuts.begin(), cuts.end());
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    cut = std::min(cut, bytes.size());
    if (cut > from) send(bytes.substr(from, cut - from));
    from = std::max(from, cut);
  }
  if (from < bytes.size()) send(bytes.substr(from));
}

void ChatTestServer::drop() { impl_->server.drop(); }

void ChatTestServer::reset() { impl_->server.reset(); }

void ChatTestServer::stopListening() { impl_->server.stopListening(); }

void ChatTestServer::startListening() { impl_->server.startListening(); }

std::vector<ChatTestServer::Received> ChatTestServer::received() const {
  std::lock_guard lock(impl_->mutex);
  // A copy, so the test can go through it while the server's thread keeps adding.
  return impl_->received;
}

std::size_t ChatTestServer::receivedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received.size();
}

std::vector<nlohmann::json> ChatTestServer::requests(int reqType) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<nlohmann::json> out;
  for (const auto& r : impl_->received) {
    // A line without reqType yields null here, which equals no number. Requests that came during a
    // stall are included.
    if (r.json.is_object() && r.json.value("reqType", nlohmann::json()) == reqType) out.push_back(r.json);
  }
  return out;
}

std::size_t ChatTestServer::connectionCount() const {
  std::lock_guard lock(impl_->mutex);
  // Counts connections accepted so far, ended ones too; clientConnected() tells whether one is
  // open.
  return impl_->connections;
}

bool ChatTestServer::clientConnected() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connected;
}

}  // namespace mztest
