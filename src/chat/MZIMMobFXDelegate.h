#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

struct MZSKMessageReceiveModel;

// What the chat socket client hands on; every operation may be left as they are.
class MZIMMobFXDelegate {
 public:
  virtual ~MZIMMobFXDelegate() = default;
  // The parsed body of a pushed or re-sent message.
  virtual void receiveMessage(const nlohmann::json& /*body*/) {}
  // A pushed chat message the line reader read straight into its model (`bodyText` is its body).
  // Handed on as the body's JSON object unless the delegate takes the model.
  virtual void receiveChatMessage(const std::shared_ptr<MZSKMessageReceiveModel>& /*message*/, const std::string& bodyText) {
    auto body = nlohmann::json::parse(bodyText, nullptr, false);
    if (body.is_object()) receiveMessage(body);
  }
  // A short result text for a reply ("建连成功", "请求超时"...).
  virtual void socketResultMsg(const std::string& /*text*/) {}
  // The connection ended, dropped or closed: pushes sent meanwhile are not read.
  virtual void connectionEnded() {}
  // Whether the socket may read another line now. A delegate that is behind answers false and calls
  // `resume` on the main loop once it has room; the lines wait in the socket meanwhile, and the loop
  // stays free for the heartbeat and everything else.
  virtual bool readyForLines(std::function<void()> /*resume*/) { return true; }
};
