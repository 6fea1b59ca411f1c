#include <gtest/gtest.h>

#include "platform/kits/PushKit.h"
#include "platform/kits/ShareKits.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::PushKit;

struct Heard {
  std::vector<std::string> tokens, failures;
  // Both callbacks capture this object, so it must stay in place for as long as the kit may call
  // them.
  PushKit::Receiver receiver() {
    return {[this](const std::string& t) { tokens.push_back(t); }, [this](const std::string& r) { failures.push_back(r); }};
  }
};

TEST(PushKit, ATokenReachesTheApplicationOnlyAfterItRegisteredAndNeverInsideTheCall) {
  auto kit = PushKit::shared();
  Heard heard;
  kit->setReceiver(heard.receiver());
  kit->issueDeviceToken("<aa>");
  mztest::settle();
  EXPECT_TRUE(heard.tokens.empty()) << "not registered yet";

  kit->registerUserNotificationSettings(PushKit::kAlert | PushKit::kBadge);
  kit->registerForRemoteNotifications();
  EXPECT_TRUE(heard.tokens.empty()) << "the service answers later";
  mztest::settle();
  // The token issued before registration was kept and is delivered now.
  EXPECT_EQ(heard.tokens, std::vector<std::string>{"<aa>"});

  // A new token once registered arrives by itself; a refusal replaces it.
  kit->issueDeviceToken("<bb>");
  // The refusal comes before pending work runs, yet "<bb>" still arrives: it clears the stored
  // token but does not recall one on its way.
  kit->refuseDeviceToken("offline");
  mztest::settle();
  EXPECT_EQ(heard.tokens, (std::vector<std::string>{"<aa>", "<bb>"}));
  EXPECT_EQ(heard.failures, std::vector<std::string>{"offline"});
  EXPECT_FALSE(kit->deviceToken());
  EXPECT_EQ(kit->calls(), (std::vector<std::string>{"settings:5", "remote"}));
}

TEST(PushKit, TheAllowedKindsAreThoseAskedForThatThePersonAllows) {
  struct Case {
    const char* name;
    bool registers;
    int asked;
    int personAllows;
    int allowed;
  };
  // The result is the bitwise overlap of both masks: 7 asked and 0 allowed gives 0. Before
  // registration it is 0 even though the person allows 7.
  const std::vector<Case> cases = {
      {"before registering", false, 0, 7, 0},
      {"all asked, all allowed", true, 7, 7, 7},
      {"all asked, alerts only", true, 7, PushKit::kAlert, PushKit::kAlert},
      {"the person refuses", true, 7, 0, 0},
      {"nothing asked", true, 0, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PushKit kit;
    kit.setPersonAllows(c.personAllows);
    if (c.registers) kit.registerForRemoteNotificationTypes(c.asked);
    EXPECT_EQ(kit.allowedTypes(), c.allowed);
    EXPECT_EQ(kit.notificationsAllowed(), c.allowed != 0);
  }
}

TEST(ShareKits, WechatResponsesGoToTheResponderOnce) {
  platform::ShareKits kits;
  EXPECT_FALSE(kits.respondFromWechat({{"errCode", 0}})) << "nobody listens yet";
  std::vector<nlohmann::json> heard;
  kits.setWechatResponder([&](const nlohmann::json& r) { heard.push_back(r); });
  kits.registerWechatApp("wx1", "demo 2.0");
  EXPECT_TRUE(kits.respondFromWechat({{"errCode", -2}}));
  // The response sent before anyone listened was dropped, not saved for later.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (nlohmann::json{{"errCode", -2}}));
  EXPECT_EQ(kits.wechatRegistrations(), (std::vector<std::pair<std::string, std::string>>{{"wx1", "demo 2.0"}}));
}

}  // namespace
