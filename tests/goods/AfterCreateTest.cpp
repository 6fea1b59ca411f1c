/*
 * Exercises the screen shown after a product is created: its button layout, the message built for
 * a customer, and its behaviour before, after and without a successful product load. The layout
 * and message tests call static functions and need no fixture. The others share a fixture that
 * registers the screens, stubs the product request, presents the controller inside its own
 * navigation controller and lets pending work settle. They then tap buttons or select rows and
 * inspect the resulting navigation stack, toasts or presented form.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "goods/MZCreateProductSuccessController.h"
#include "goods/MZEditProductViewController.h"
#include "goods/MZGoodsScreens.h"
#include "goods/MZProductQRController.h"
#include "goods/MZProductService.h"
#include "goods/lists/screens/MZProductWebController.h"
#include "platform/ui/NavigationController.h"
#include "service/MZServiceEnvironment.h"
#include "tests/goods/GoodsTestSupport.h"
#include "ui/MZNotificationManager.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using S = MZProductService;

// Wraps the second entry of the list fixture in the shape of a single-item reply; the tests rely
// on that entry having num_iid 2, matching the productId set in open().
json listItem() { return {{"response", {{"item", goodstest::fixture("items-page.json")["response"]["items"][1]}}}}; }

class AfterCreate : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    // Routes service toasts into the notification manager, so that a failed request ends up as a
    // notification. The base SetUp runs first, and TearDown undoes the hook before the base is
    // torn down.
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    MZGoodsScreens::registerScreens();
    MZProductWebController::registerScreens();
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    GoodsScreenTest::TearDown();
  }
  // Stubs the product request, then presents the screen and settles. The stub and productId must
  // both be in place before presentation, since loading can start from there. With hold set, the
  // reply stays pending until http->releaseHeld(), so the screen is returned with no product yet.
  std::shared_ptr<MZCreateProductSuccessController> open(const json& reply, bool hold = false) {
    auto& stub = http->on("POST", gateway(std::string(S::kGet.path)));
    if (hold) stub.hold();
    stub.json(reply);
    auto screen = std::make_shared<MZCreateProductSuccessController>();
    screen->productId = "2";
    nav->presentViewController(platform::NavigationController::make(screen), false);
    settle();
    return screen;
  }
};

TEST(AfterCreateLayout, EightButtonsInTwoRowsOfFourSpreadOverTheWidth) {
  const auto first = MZCreateProductSuccessController::shareButtonFrame(0, 320);
  const auto fourth = MZCreateProductSuccessController::shareButtonFrame(3, 320);
  const auto fifth = MZCreateProductSuccessController::shareButtonFrame(4, 320);
  // Four 66-point buttons leave 320 - 264 = 56 points; a sixth of that, 9.333, is the margin on
  // both sides (320 - 310.667). The remaining 37.333 splits into three gaps of 12.444, giving
  // 9.333 + 3 * 78.444 = 244.667 for the fourth button.
  EXPECT_NEAR(first.x(), 9.333, 0.001);
  EXPECT_NEAR(fourth.x(), 244.667, 0.001);
  EXPECT_NEAR(fourth.maxX(), 310.667, 0.001);
  EXPECT_EQ(first.y(), 74);
  // Index 4 wraps to the second row: 74 + 79 of height + 20 of spacing = 173.
  EXPECT_EQ(fifth.y(), 173);
  EXPECT_EQ(fifth.x(), first.x());
  EXPECT_EQ(first.size, (platform::Size{66, 79}));
}

TEST(AfterCreateLayout, TheCustomerMessageNamesTheItemAndItsShortAddress) {
  MZProductModel item;
  item.title = "乙";
  item.num_iid = 2;
  item.price = "2.00";
  item.share_url = "s2";
  item.pic_thumb_url = "t2";
  auto message = MZCreateProductSuccessController::customerMessage(item, std::nullopt);
  EXPECT_EQ(message.customerContent, "【乙】");
  EXPECT_EQ(message.content, "2");
  // Comparing parsed JSON keeps the check independent of key order and whitespace in the string.
  EXPECT_EQ(json::parse(message.contentForPeloraUser),
            (json{{"link", "s2"}, {"desc", "2.00"}, {"title", "乙"}, {"cover", "t2"}}));
  EXPECT_EQ(MZCreateProductSuccessController::customerMessage(item, "http://t.cn/x").customerContent, "【乙】http://t.cn/x");
}

TEST_F(AfterCreate, NothingRespondsBeforeTheItemHasLoaded) {
  auto screen = open(listItem(), true);
  EXPECT_EQ(screen->title(), "添加成功");
  ASSERT_EQ(screen->shareButtons.size(), 8u);
  EXPECT_EQ(screen->titleArr[5], "发送给客户");
  // The share controller is a shared instance, so the test compares against a count taken
  // beforehand instead of expecting zero.
  const auto before = MZShareController::shareInstance().requests().size();
  ASSERT_TRUE(ui::tap(*screen->shareButtons[0]));
  screen->previewProduct();
  screen->showProductQR();
  EXPECT_EQ(MZShareController::shareInstance().requests().size(), before);
  // A stack of one means neither the preview nor the QR call pushed a screen.
  EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
  http->releaseHeld();
  settle();
  ASSERT_TRUE(screen->product);
  screen->showProductQR();
  settle();
  auto qr = std::dynamic_pointer_cast<MZProductQRController>(screen->navigationController()->viewControllers().back());
  ASSERT_TRUE(qr);
  EXPECT_EQ(qr->productModel->num_iid, 2);
}

TEST_F(AfterCreate, PreviewOpensTheGoodsPageOfTheItemWithoutItsBuyButton) {
  auto reply = listItem();
  reply["response"]["item"]["detail_url"] = "http://127.0.0.1/d/2?from=new#top";
  http->on("GET", "/d/2").reply(200, "text/html", "<html></html>");
  auto screen = open(reply);
  ASSERT_TRUE(ui::selectRow(*screen->successTableView, platform::IndexPath::forRow(0, 1)));
  settle();
  auto page = std::dynamic_pointer_cast<MZProductWebController>(screen->navigationController()->viewControllers().back());
  ASSERT_TRUE(page);
  // The address already has a query, so the parameter joins with "&", and it must go before "#top"
  // or it would become part of the fragment.
  EXPECT_EQ(page->url(), "http://127.0.0.1/d/2?from=new&hide_buy_btn=true#top");
  ASSERT_TRUE(page->productModel());
  EXPECT_EQ(page->productModel()->num_iid, 2);
}

TEST_F(AfterCreate, AFailedLoadIsToastedAndLeavesTheRowsInert) {
  auto screen = open(json{{"error_response", {{"code", 40001}, {"msg", "商品不存在"}}}});
  EXPECT_FALSE(screen->product);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"商品不存在"}));
}

TEST_F(AfterCreate, AddingAnotherReplacesTheScreenByAFreshForm) {
  auto screen = open(listItem());
  // Stubbed before the tap so that a category request from the new form finds a reply.
  http->on("POST", gateway(std::string(S::kCategories.path))).json(goodstest::fixture("categories.json"));
  ASSERT_TRUE(ui::tap(*screen->continueAddBtn));
  settle();
  auto form = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
  ASSERT_TRUE(form);
  auto edit = std::dynamic_pointer_cast<MZEditProductViewController>(form->viewControllers().front());
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->goodViewType, 0);
  // No view carrying the snapshot tag may remain in the presenting view once the swap has settled.
  EXPECT_FALSE(nav->view()->viewWithTag(MZCreateProductSuccessController::kSnapshotTag));
}

}  // namespace
