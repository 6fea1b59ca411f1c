#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The lines a chat server sends, each one JSON object ending with CR LF. `body` travels as a string
// that holds JSON text, as the server does.
namespace localplatform::chatline {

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

// The answer of a chat server to a client line of that reqType: access (7) with `accessStatus` (0
// accepts), heartbeat (1) with the newest id of `messages`, a lost-message request (5) by sending
// each stored message asked for again (unknown ids skipped); nothing to any other line.
std::vector<std::string> standardAnswer(int reqType, const nlohmann::json& request,
                                        const std::map<std::int64_t, nlohmann::json>& messages, int accessStatus = 0);

// The body of a client or server line parsed from its JSON text; null when absent or not JSON.
nlohmann::json bodyOf(const nlohmann::json& line);

}  // namespace localplatform::chatline
