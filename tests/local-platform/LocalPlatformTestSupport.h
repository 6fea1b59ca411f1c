#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "account/MZAccountStartup.h"
#include "account/MZKeyChainController.h"
#include "local-platform/LocalPlatform.h"
#include "service/MZServerConfig.h"
#include "service/PLTorvaneService.h"
#include "tests/support/TestEnvironment.h"

namespace lptest {

inline constexpr const char* kUser = "13800000000";
inline constexpr const char* kPassword = "shop1234";

inline localplatform::SampleData sampleData() {
  auto data = localplatform::SampleData::load(MZ_LOCAL_PLATFORM_DATA);
  if (!data) throw std::runtime_error(data.error().message);
  return std::move(data).value();
}

// Runs a typed call of the client's services and waits for its answer.
template <class T, class Start>
platform::Result<T> await(Start start) {
  std::optional<platform::Result<T>> got;
  start(PLResultCompletion<T>{[&](platform::Result<T> r) { got = std::move(r); }, "a call to the local platform"});
  if (!mztest::runUntil([&] { return got.has_value(); })) return platform::Error("test", 0, "no answer in time");
  return std::move(*got);
}

// The same for a call that may answer no list and no error: that answer counts as a failure here,
// since the platform always sends its lists.
template <class T, class Start>
platform::Result<T> awaitList(Start start) {
  auto got = await<std::optional<T>>(std::move(start));
  if (!got) return std::move(got).error();
  if (!*got) return platform::Error("test", 0, "no list in the reply");
  return std::move(**got);
}

// The local platform running, and the client configured from the variables it exports, as the
// program is by the run script.
class LocalPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, value] : local->environment()) setenv(name.c_str(), value.c_str(), 1);
    config = MZServerConfig::fromEnvironment();
    MZServerConfig::set(config);
    auto configured = MZAccountStartup::configure(config, "device-1");
    ASSERT_TRUE(configured) << configured.error();
  }

  void TearDown() override {
    for (const auto& [name, value] : local->environment()) unsetenv(name.c_str());
  }

  std::string env(const std::string& name) const {
    for (const auto& [n, v] : local->environment()) {
      if (n == name) return v;
    }
    return {};
  }

  // A plain HTTP client of one of the platform's servers, by its variable.
  httplib::Client client(const std::string& variable) const {
    httplib::Client c(env(variable));
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    return c;
  }

  std::vector<nlohmann::json> journal() const {
    auto reply = client("MZ_LOCAL_PLATFORM_URL").Get("/journal");
    std::vector<nlohmann::json> lines;
    if (!reply) return lines;
    std::size_t at = 0;
    while (at < reply->body.size()) {
      const auto end = reply->body.find('\n', at);
      lines.push_back(nlohmann::json::parse(reply->body.substr(at, end - at)));
      at = end == std::string::npos ? reply->body.size() : end + 1;
    }
    return lines;
  }

  // Signs in through the token entry and stores the token in the session, as the sign-in screen does.
  void signIn();
  // Chooses the shop on the gateway and in the session.
  void choose(std::int64_t shopId);

  std::unique_ptr<localplatform::LocalPlatform> local = std::make_unique<localplatform::LocalPlatform>(sampleData());
  MZServerConfig config;
};

}  // namespace lptest
