/*
 * Gives chat tests a signed-in shop admin, ready-made message bodies and a recorder for what the
 * chat socket client delivers. SetUp publishes a server config, configures the account and chat
 * code against it and then signs in, in that order. The test chat server is a member of the
 * fixture, so its host and port are known before the config is built. A test can call signIn again
 * with another shop to switch shops midway.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/MZAccountStartup.h"
#include "account/MZKeyChainController.h"
#include "chat/MZChatStartup.h"
#include "chat/MZIMMobFXDelegate.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/chat/ChatLines.h"
#include "tests/support/chat/ChatTestServer.h"
#include "tests/support/http/ScriptedTransport.h"

namespace chattest {

inline constexpr std::int64_t kMe = 42;
inline constexpr std::int64_t kShop = 7;

// Records what the socket client hands on.
struct RecordingDelegate : MZIMMobFXDelegate {
  std::vector<nlohmann::json> bodies;
  std::vector<std::string> results;
  void receiveMessage(const nlohmann::json& body) override { bodies.push_back(body); }
  void socketResultMsg(const std::string& text) override { results.push_back(text); }
  // Looks for the whole text, not a part of it.
  bool hasResult(const std::string& text) const {
    for (const auto& r : results) {
      if (r == text) return true;
    }
    return false;
  }
};

// A pushed chat message body with every required key.
inline nlohmann::json messageBody(const std::string& uid, std::int64_t mId, nlohmann::json overrides = nlohmann::json::object()) {
  nlohmann::json body = {{"info_type", "message"}, {"m_id", mId},          {"mp_id", 1},
                         {"fans_id", 100},         {"uid", uid},           {"external_id", 0},
                         {"register_type", "weixin"}, {"admin_id", 0},     {"is_autoreply", 0},
                         {"is_star", 0},           {"created_time", 1767225600}, {"nickname", "顾客"},
                         {"content", "你好"},      {"message_type", "text"}, {"resource_url", ""},
                         {"memo", ""},             {"transmit", "in"},     {"manager_id", 0}};
  // An override replaces or adds a key, and null removes it: {"memo", null} gives a body without
  // memo. A key that is present with the value null therefore cannot be made this way.
  for (auto& [key, value] : overrides.items()) {
    if (value.is_null()) {
      body.erase(key);
    } else {
      body[key] = value;
    }
  }
  return body;
}

// A signed-in admin (id 42) of shop 7, the chat back end on the scripted transport and the chat
// socket pointed at a test chat server of its own.
class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MZServerConfig config;
    config.gatewayBase = "http://127.0.0.1:9";
    config.chatApiBase = "http://127.0.0.1:9";
    config.statisticsBase = "http://127.0.0.1:10";
    // Taken from the running server, so tests do not depend on a fixed port.
    config.chatSocketHost = server.host();
    config.chatSocketPort = server.port();
    MZServerConfig::set(config);
    auto configured = MZAccountStartup::configure(config, "device-1");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs half configured.
    ASSERT_TRUE(configured) << configured.error();
    MZChatStartup::configure();
    signIn();
    MZServiceEnvironment::setToast([this](const std::string& text) { toasts.push_back(text); });
  }

  void signIn(const std::string& token = "tok", std::int64_t shop = kShop) {
    auto session = MZKeyChainController::sharedInstance();
    session->setToken(token);
    MZKeyChainController::putAccountWithName(std::string("13800000000"));
    MZKeyChainController::putNickName(std::string("店员"), kMe);
    MZKeyChainController::putTeamWithName("shop", shop, 1);
    // Reads the ids back through the session, so a sign-in that did not take effect fails here and
    // not in a later check.
    ASSERT_EQ(session->adminId(), kMe);
    ASSERT_EQ(session->shopId(), shop);
  }

  // Gives up after ten seconds, so callers should check the returned value.
  static bool waitFor(const std::function<bool()>& done) { return mztest::runUntil(done, std::chrono::seconds(10)); }

  mztest::ChatTestServer server;
  mztest::ScriptedHttp http;
  std::vector<std::string> toasts;
};

}  // namespace chattest
