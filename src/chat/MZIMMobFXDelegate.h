#pragma once

#include <string>

#include <nlohmann/json.hpp>

// What the chat socket client hands on; both operations may be left as they are.
class MZIMMobFXDelegate {
 public:
  virtual ~MZIMMobFXDelegate() = default;
  // The parsed body of a pushed or re-sent message.
  virtual void receiveMessage(const nlohmann::json& /*body*/) {}
  // A short result text for a reply ("建连成功", "请求超时"...).
  virtual void socketResultMsg(const std::string& /*text*/) {}
};
