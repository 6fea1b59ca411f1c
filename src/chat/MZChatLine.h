#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"

// The chat socket's line protocol: the lines the client writes and the reading of the lines the
// server sends. Pure: text in, values out; the socket client only feeds it.
struct MZSKMessageReceiveModel;

namespace MZChatLine {

inline constexpr int kVersion = 1;
inline constexpr int kHeartbeat = 1;
inline constexpr int kPush = 5;  // pushed event from the server, lost-message request from us
inline constexpr int kMaintenance = 6;
inline constexpr int kAccess = 7;
inline constexpr int kServerClose = 9;
inline constexpr int kResent = 11;

inline constexpr const char* kErrorDomain = "chat.line";

// The request id: local time as week-based year, month, day of the year, hour on the 12-hour
// clock, minute and second ("YYYYMMDDhhmmss"); two requests in one second share it.
std::string reqIdAt(platform::TimePoint now);

// Each line ends with CR LF. Values go through the JSON writer, so quotes and backslashes in a token
// or channel stay inside their strings.
std::string accessLine(const std::string& reqId, const std::string& channel, const std::string& token);
std::string heartbeatLine(std::int64_t userMid);
std::string lostMessageLine(const std::string& reqId, const std::vector<std::int64_t>& missing);

// One server line as the client acts on it.
struct ServerLine {
  std::int64_t reqType = 0;  // 0 when missing
  std::int64_t status = 0;   // 0 when missing
  std::optional<std::int64_t> userMid;
  std::optional<std::string> reqId;
  // The body's JSON object; nothing when the body is missing, not text, not JSON or not an object,
  // or when it was read into `message`.
  std::optional<nlohmann::json> body;
  // The usual pushed chat message ("message", "fenxiao_message"), read from the body straight into
  // its model without a JSON tree; `bodyText` then keeps the body's text. Only a body whose model
  // builds is read this way: any other goes to `body`, and the model is built from that.
  std::shared_ptr<MZSKMessageReceiveModel> message;
  std::string bodyText;
};

// A line that is not a JSON object is an error; every CR LF pair is removed first.
platform::Result<ServerLine> parseServerLine(std::string_view bytes);
// The same; `quick` false reads every line and body with the JSON library, for checks that the
// quick readers of the usual line and message body agree with it.
platform::Result<ServerLine> readServerLine(std::string_view bytes, bool quick);

// A message id as the server writes it: a number or decimal text, read as 64-bit signed.
std::optional<std::int64_t> messageIdOf(const nlohmann::json& value);

}  // namespace MZChatLine
