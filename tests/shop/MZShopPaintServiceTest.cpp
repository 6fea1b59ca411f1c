/*
 * Checks how the shop service turns a server reply into a flag or an error, and that the template
 * chooser can be created by name. The service test signs in once, then runs each scripted reply
 * through a fresh HTTP script, looking at the network indicator before and after the reply is
 * delivered. The chooser test needs no account and only stores a confirm handler and calls it
 * back.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "shop/MZShopPaintService.h"
#include "shop/TempletController.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;

constexpr const char* kStatePath = "/gw/oauthentry/mzv.shop.solution/1.0.0/state";

TEST_F(AccountTest, TheSetUpQuestionReadsIsInitAndKeepsTheIndicatorOnMeanwhile) {
  signIn();
  struct Case {
    const char* name;
    json reply;
    bool isInit;
    std::optional<std::int64_t> errorCode;
  };
  // The flag may come as a boolean, a number or text, and a response without it counts as not set
  // up, with no error. A reply lacking the response object fails with -100001, while a refusal
  // passes on the server's own code, here 50000.
  const std::vector<Case> cases = {
      {"set up", {{"response", {{"is_init", true}}}}, true, std::nullopt},
      {"number", {{"response", {{"is_init", 1}}}}, true, std::nullopt},
      {"text zero", {{"response", {{"is_init", "0"}}}}, false, std::nullopt},
      {"not set up", {{"response", {{"is_init", false}}}}, false, std::nullopt},
      {"flag missing", {{"response", json::object()}}, false, std::nullopt},
      {"no response", {{"other", 1}}, false, -100001},
      {"refused", {{"error_response", {{"code", 50000}, {"msg", "店铺不存在"}}}}, false, 50000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kStatePath).json(c.reply);
    int calls = 0;
    // Starts as the opposite of the expected value, so the later check cannot pass unless the
    // callback has written to it.
    bool isInit = !c.isInit;
    std::optional<platform::Error> error;
    MZShopPaintService::getShopSolutionStateWithResult({[&](const platform::Result<bool>& flag) {
                                                          ++calls;
                                                          isInit = flag && *flag;
                                                          if (!flag) error = flag.error();
                                                        },
                                                        "set-up state"});
    // The reply is delivered only while settling, so at this point the request is still open.
    EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    mztest::settle();
    EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(isInit, c.isInit);
    // Compares two optionals: a success must leave no error at all, and a failure must carry
    // exactly the listed code.
    EXPECT_EQ(error ? std::optional(error->code) : std::nullopt, c.errorCode);
    EXPECT_EQ(scripted->requests().at(0).parameters(), (std::map<std::string, std::string>{{"access_token", "tok"}}));
  }
}

TEST(TempletControllerTest, TheChooserIsFoundByItsStoryboardNameAndKeepsItsConfirmHandler) {
  TempletController::registerScreens();
  auto made = platform::ScreenRegistry::shared().instantiate("Templet", "templet");
  ASSERT_TRUE(made);
  auto chooser = std::dynamic_pointer_cast<TempletController>(*made);
  ASSERT_TRUE(chooser);
  int confirmed = 0;
  chooser->setConfirmBlock([&] { ++confirmed; });
  // The first call fetches the stored handler and the second pair of parentheses runs it.
  chooser->confirmBlock()();
  EXPECT_EQ(confirmed, 1);
}

}  // namespace
