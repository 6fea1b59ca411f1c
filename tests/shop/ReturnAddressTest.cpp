#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "service/MZServiceEnvironment.h"
#include "shop/MZReturnAddressController.h"
#include "ui/MZNotificationManager.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

constexpr const char* kGet = "/gw/oauthentry/mzv.shop.returnaddress/1.0.0/get";
constexpr const char* kSave = "/gw/oauthentry/mzv.shop.returnaddress/1.0.0/save";

json address() {
  return {{"response",
           {{"id", 3}, {"mzv_id", 7}, {"contact_name", "张三"}, {"phone1", "0571"}, {"phone2", "88886666"},
            {"notice_mobile", "13900000000"}, {"county_id", 330106}, {"area", "浙江省 杭州市 西湖区"},
            {"address", "文三路1号"}}}};
}

class ReturnAddressTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    root = std::make_shared<platform::ViewController>();
    nav = platform::NavigationController::make(root);
    ui::showInWindow(nav);
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  void open() {
    screen = std::make_shared<MZReturnAddressController>();
    screen->setSaveAddressSuccessBlock([this] { saved.push_back(nav->viewControllers().back() == root); });
    nav->pushViewController(screen, false);
    settle();
  }
  void settle() {
    mztest::settle();
    ui::advance(platform::ViewController::kTransitionDuration);
  }
  std::size_t saves() {
    std::size_t n = 0;
    for (const auto& r : http->requests()) n += r.url.find(kSave) != std::string::npos;
    return n;
  }
  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<MZReturnAddressController> screen;
  std::vector<bool> saved;  // whether the screen had closed when the block ran
};

TEST_F(ReturnAddressTest, AnUnchangedAddressClosesWithoutSaving) {
  http->on("POST", kGet).json(address());
  open();
  EXPECT_EQ(screen->nameTF->text(), "张三");
  EXPECT_EQ(screen->areaTF->text(), "浙江省 杭州市 西湖区");
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(saves(), 0u);
  EXPECT_EQ(nav->viewControllers().back(), root);
  EXPECT_TRUE(saved.empty());
}

TEST_F(ReturnAddressTest, AChangedAddressIsSavedThenTheBlockRunsAfterClosing) {
  http->on("POST", kGet).json(address());
  auto& save = http->on("POST", kSave).json({{"error_response", {{"code", 50002}, {"msg", "手机号不正确"}}}});
  open();
  ASSERT_TRUE(ui::eraseText(*screen->noticeMobileTF));
  ASSERT_TRUE(ui::type(*screen->noticeMobileTF, "13800000000"));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(nav->viewControllers().back(), screen);  // refused: the screen stays with its values
  EXPECT_TRUE(saved.empty());
  save.json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  ASSERT_EQ(saves(), 2u);
  const auto sent = http->requests().back().parameters();
  EXPECT_EQ(sent.at("notice_mobile"), "13800000000");
  EXPECT_EQ(sent.at("county_id"), "330106");
  EXPECT_EQ(sent.at("phone1"), "0571");
  EXPECT_EQ(saved, std::vector<bool>{true});
}

TEST_F(ReturnAddressTest, AMalformedAddressIsAnErrorAndTheFormStaysEmpty) {
  auto reply = address();
  reply["response"].erase("county_id");
  http->on("POST", kGet).json(reply);
  open();
  EXPECT_EQ(screen->nameTF->text(), "");
  EXPECT_FALSE(MZReturnAddressService::addressFromReply(reply));
}

}  // namespace
