#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// The lines a chat server sends, each one JSON object ending with CR LF. `body` travels as a string
// that holds JSON text, as the server does.
namespace mztest::chatline {

std::string accessReply(int status, const std::string& reqId = "");
std::string heartbeatReply(int status, std::int64_t userMid);
// A pushed event: the line carries the message id, the body is the event itself.
std::string push(std::int64_t userMid, const nlohmann::json& body, int status = 0);
// A lost message sent again on request; the body carries the message id.
std::string resend(const std::string& reqId, std::int64_t userMid, const nlohmann::json& body, int status = 0);
std::string maintenance();
std::string serverClose();
// Any server line from its parts, for replies the helpers above do not cover.
std::string line(const nlohmann::json& object);

// The body of a client or server line parsed from its JSON text; null when absent or not JSON.
nlohmann::json bodyOf(const nlohmann::json& line);

}  // namespace mztest::chatline
