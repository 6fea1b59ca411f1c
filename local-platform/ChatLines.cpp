/*
 * Builds the text lines a chat server sends and works out its answers to client lines. The
 * builders fill the outer object and hand it to `line`, with `body` already dumped to text, so a
 * reader parses twice: first the line, then the body through `bodyOf`. `standardAnswer` chooses
 * the builder from the request type and keeps no state of its own; the stored messages come from
 * its caller.
 */
#include "local-platform/ChatLines.h"

#include "local-platform/ReadJson.h"

namespace localplatform::chatline {

std::string line(const nlohmann::json& object) { return object.dump() + "\r\n"; }

std::string accessReply(int status, const std::string& reqId) {
  return line({{"reqType", 7}, {"status", status}, {"reqId", reqId}, {"body", "{}"}});
}

std::string heartbeatReply(int status, std::int64_t userMid) {
  return line({{"reqType", 1}, {"status", status}, {"body", nlohmann::json{{"user_mid", userMid}}.dump()}});
}

std::string push(std::int64_t userMid, const nlohmann::json& body, int status) {
  return line({{"reqType", 5}, {"status", status}, {"user_mid", userMid}, {"body", body.dump()}});
}

std::string resend(const std::string& reqId, std::int64_t userMid, const nlohmann::json& body, int status) {
  // A body that is not an object gives way to an empty one, because setting a key on an array or a
  // text throws in nlohmann::json.
  nlohmann::json withId = body.is_object() ? body : nlohmann::json::object();
  withId["user_mid"] = userMid;
  return line({{"reqType", 11}, {"status", status}, {"reqId", reqId}, {"user_mid", userMid}, {"body", withId.dump()}});
}

std::string maintenance() { return line({{"reqType", 6}, {"status", 0}, {"body", "{}"}}); }

std::string serverClose() { return line({{"reqType", 9}, {"status", 0}, {"body", "{}"}}); }

nlohmann::json bodyOf(const nlohmann::json& l) {
  if (!l.is_object()) return nullptr;
  auto it = l.find("body");
  if (it == l.end() || !it->is_string()) return nullptr;
  auto parsed = readJson(it->get<std::string>());
  return parsed.is_discarded() ? nlohmann::json(nullptr) : parsed;
}

std::vector<std::string> standardAnswer(int reqType, const nlohmann::json& request,
                                        const std::map<std::int64_t, nlohmann::json>& messages, int accessStatus) {
  std::string reqId;
  if (request.is_object()) {
    const auto idIt = request.find("reqId");
    if (idIt != request.end() && idIt->is_string()) reqId = idIt->get<std::string>();
  }
  switch (reqType) {
    case 7:
      return {accessReply(accessStatus, reqId)};
    case 1:
      // The map is ordered by id, so its last entry is the newest: ids 3 and 8 give 8, and an
      // empty map gives 0.
      return {heartbeatReply(0, messages.empty() ? 0 : messages.rbegin()->first)};
    case 5: {
      std::vector<std::string> out;
      auto body = bodyOf(request);
      if (!body.is_object() || !body.contains("missing_msgs") || !body["missing_msgs"].is_array()) return out;
      for (const auto& id : body["missing_msgs"]) {
        // An entry that is not an integer is passed over, so the valid ids beside it are still
        // answered.
        if (!id.is_number_integer()) continue;
        auto it = messages.find(id.get<std::int64_t>());
        if (it != messages.end()) out.push_back(resend(reqId, it->first, it->second));
      }
      return out;
    }
    default:
      return {};
  }
}

}  // namespace localplatform::chatline
