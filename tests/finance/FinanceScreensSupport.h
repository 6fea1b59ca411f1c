/*
 * Shared ground for the finance screen tests: builders for server paths and JSON replies, and a
 * fixture that opens a signed-in shop in a navigation stack. A test scripts a reply with the
 * builders, pushes a screen, and then checks with sentTo() what that screen sent. The functions
 * are inline so that several test files can include the header.
 */
#pragma once

#include "tests/support/SessionSupport.h"

#include <string>

#include <nlohmann/json.hpp>

#include "finance/MZFinanceScreens.h"
#include "platform/ui/NavigationController.h"
#include "service/PLTorvaneService.h"
#include "shop/MZCertificateScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZNotificationManager.h"
#include "web/MZWebViewController.h"

namespace financetest {

using nlohmann::json;

// Gateway and chat endpoints differ in their path prefix, so a reply scripted with the wrong
// helper would not match the request.
inline std::string gateway(const PLServiceEndpoint& endpoint) { return "/gw/oauthentry/" + std::string(endpoint.path); }
inline std::string chat(const PLServiceEndpoint& endpoint) { return "/mobile/api/" + std::string(endpoint.path); }
inline json ok(json data) { return {{"code", 0}, {"msg", ""}, {"data", std::move(data)}}; }
inline json response(json body) { return {{"response", std::move(body)}}; }
// The shop record with every key the client requires, and the contact phone given.
inline json shopRecord(const std::string& mobile) {
  return response({{"shop",
                    {{"sid", "7"}, {"name", "小店"}, {"business", "茶叶"}, {"contact_mobile", mobile}, {"contact_name", "林"},
                     {"contact_qq", ""}, {"contact_weixin", ""}, {"intro", ""}, {"logo", ""}}}});
}

// The account number field acct_no is derived from the id, so card("5", true) has "A5" and cards
// with different ids stay apart.
inline json card(std::string id, bool isDefault, std::string number = "6222020212345678", int type = 0) {
  return {{"id", id},           {"acct_no", "A" + id},         {"account_type", type},
          {"account_name", "林小茶"}, {"account_no", number},          {"register_bank", 3},
          {"bank_code", 3},         {"bank_name", "中国建设银行"}, {"is_default", isDefault}};
}

// A signed-in shop (7, admin 42) with the finance screens registered, in a navigation stack.
class FinanceScreenTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  // The screens are registered before the stack is shown, so a test can push them from its first
  // line.
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZFinanceScreens::registerScreens();
    MZShopCertificateScreens::registerScreens();
    MZWebViewController::registerScreens();
    // Service errors are toasts, as start-up wires them.
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    showNavigationStack();
  }
  // The toast hook is static and would outlive this test, so it is emptied for the next one.
  void TearDown() override { MZServiceEnvironment::setToast({}); }
  // 0 ordinary, 1 senior, 2 customer service, as the gateway counts.
  void setGatewayLevel(std::int64_t code) { mztest::storeLevel(code); }
  // Counts only the requests to this path, from zero. If there are too few, it records a failure
  // and returns an empty map, so the test goes on without reading past the end. The token is
  // removed to let tests compare the whole map.
  std::map<std::string, std::string> sentTo(const std::string& path, std::size_t nth = 0) {
    auto all = requestsTo(path);
    EXPECT_GT(all.size(), nth) << path;
    if (all.size() <= nth) return {};
    auto p = all[nth].parameters();
    p.erase("access_token");
    return p;
  }
};

}  // namespace financetest
