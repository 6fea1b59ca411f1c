// Every share road's "发送给客户" presents the send screen holding the content record of its kind,
// in the application as start-up wires it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/MZAppStartup.h"
#include "brochures/MZBrochureSharing.h"
#include "cards/MZMemberCardDetailController.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "finance/MZLaunchPaymentViewController.h"
#include "goods/MZCreateProductSuccessController.h"
#include "goods/lists/screens/MZGoodsShareHandBack.h"
#include "goods/lists/screens/MZGroupManagementViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;

// Drives six ways of sending something to a customer and checks that each one presents the send
// screen with the right record. The fixture starts the application against stubbed HTTP and stores
// a team, then one table-driven test runs an opener per row and compares the four content fields
// of the screen it finds. The two goods rows share the item built here, so its values must stay in
// step with the texts and the JSON card they expect.
MZProductModel goodsItem() {
  MZProductModel item;
  item.num_iid = 403;
  item.title = "明前龙井";
  item.price = "168.00";
  item.share_url = "https://shop.example/s/403";
  item.pic_thumb_url = "https://img.example/403.jpg";
  return item;
}

class SendToCustomerRoads : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Registered before start-up is configured, so a request to this path during configuration
    // already has an answer.
    http->on("POST", "/app/active").json(json::object());
    auto booted = MZAppStartup::configure(accounttest::testConfig());
    ASSERT_TRUE(booted) << booted.error();
    // The payment row depends on this name: its opener never sets one, yet the expected text
    // begins with 【林记茶铺】.
    MZKeyChainController::putTeamWithName("林记茶铺", 7, 1);
  }
};

TEST_F(SendToCustomerRoads, EachOpenerHandsTheScreenItsKindAndTexts) {
  const std::string card =
      R"({"cover":"https://img.example/403.jpg","desc":"168.00","link":"https://shop.example/s/403","title":"明前龙井"})";
  struct Case {
    const char* road;
    // Runs the opener; answers the screen it presented over.
    std::function<std::shared_ptr<platform::ViewController>()> open;
    MZSendContent expected;
  };
  const std::vector<Case> cases = {
      {"goods list",
       [] {
         auto list = std::make_shared<platform::ViewController>();
         MZGoodsShareHandBack::open(*list, goodsItem(), MZGoodsShareHandBack::kSendTitle, "http://t/g");
         return list;
       },
       {0, "403", "【明前龙井】http://t/g", card}},
      {"goods created",
       [] {
         auto created = std::make_shared<MZCreateProductSuccessController>();
         created->shareProductWithShareTitle(goodsItem(), "发送给客户", std::string("http://t/g"));
         return std::static_pointer_cast<platform::ViewController>(created);
       },
       {0, "403", "【明前龙井】http://t/g", card}},
      {"goods group",
       [] {
         auto groups = std::make_shared<MZGroupManagementViewController>();
         platform::Notification note;
         note.userInfo = {{"groupID", 12}, {"groupName", "新品"}, {"shareUrl", "http://t/t"}};
         groups->shareToCustomer(note);
         return std::static_pointer_cast<platform::ViewController>(groups);
       },
       {4, "12", "【新品】http://t/t", std::nullopt}},
      {"member card",
       [] {
         auto detail = std::make_shared<MZMemberCardDetailController>();
         detail->memberCard = std::make_shared<MZMemberCardModel>();
         detail->memberCard->membercard_id = 8;
         detail->memberCard->name = "金卡";
         detail->sendToCustomer("http://t/c");
         return std::static_pointer_cast<platform::ViewController>(detail);
       },
       {2, "8", "【金卡】http://t/c", std::nullopt}},
      {"payment request",
       [] {
         auto payment = std::make_shared<MZLaunchPaymentViewController>();
         payment->setIdSendToCustomer(77);
         // The amount is expected verbatim, currency sign included, between 向你收款 and 元.
         payment->moneyTxt = "¥ 10.00";
         payment->presentSendScreen("http://t/p");
         return std::static_pointer_cast<platform::ViewController>(payment);
       },
       {3, "77", "【林记茶铺】向你收款¥ 10.00元http://t/p", std::nullopt}},
      {"brochure",
       [] {
         auto list = std::make_shared<platform::ViewController>();
         MZBrochureModel brochure;
         brochure.brochureID = 5;
         brochure.title = "春茶";
         MZBrochureSharing::presentSendScreen(*list, "SendChooseUser", brochure, "http://t/b");
         return list;
       },
       {5, "5", "【春茶】http://t/b", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.road);
    // Holding the returned pointer keeps the presenting controller alive while its presented
    // screen is inspected.
    auto opener = c.open();
    auto presented = opener->presentedViewController();
    // A failed ASSERT returns from the whole test, so later rows do not run; the trace names the
    // row that stopped it.
    ASSERT_TRUE(presented);
    ASSERT_TRUE(std::dynamic_pointer_cast<platform::NavigationController>(presented));
    auto* screen = MZSendChooseUserViewController::sendScreenIn(*presented);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->sendType, c.expected.sendType);
    EXPECT_EQ(screen->content, c.expected.content);
    EXPECT_EQ(screen->customerContent, c.expected.customerContent);
    // Fatal because the dereference below relies on it: once both sides agree, an expected card
    // means the screen has one too.
    ASSERT_EQ(screen->contentForPeloraUser.has_value(), c.expected.contentForPeloraUser.has_value());
    if (c.expected.contentForPeloraUser) {
      // Parsing both sides makes key order and whitespace irrelevant.
      EXPECT_EQ(json::parse(*screen->contentForPeloraUser), json::parse(*c.expected.contentForPeloraUser));
    }
  }
}

}  // namespace
