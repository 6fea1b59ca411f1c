// Confirming the shop's information before a re-application: the shop record, the company record
// when the shop has no address (and its refusals), the checks, the platform's name check and the
// records handed to the certification screen.
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "shop/MZCertificateScreens.h"
#include "shop/MZUpdateShopInfoController.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

using nlohmann::json;

constexpr const char* kCategoriesPath = "/gw/entry/mzvpartner.account.team.category/1.0.0/get";
constexpr const char* kCompanyPath = "/gw/entry/mzvpartner.account.company/1.0.0/get";

// The record sits under "is_success" as an object, not as a flag. Without an address the four
// region keys are left out altogether, and that is the case in which the screen goes on to read
// the company record.
json team(const std::string& business, bool withAddress) {
  json record = {{"mzv_id", 7},  {"team_name", "林记茶铺"}, {"contact_name", ""}, {"mobile", "13800000000"}, {"qq", ""},
                 {"business", business}, {"intro", ""}, {"created_time", ""}, {"company_id", 1}, {"is_lock", 0}};
  if (withAddress) {
    record["province"] = "浙江省";
    record["city"] = "杭州市";
    record["area"] = "西湖区";
    record["address"] = "文三路1号";
  }
  return {{"response", {{"is_success", record}}}};
}

// The district and street differ from those in team(), so a test can tell which of the two records
// filled the region field.
json company() {
  return {{"response", {{"company_id", 1}, {"status", 0}, {"company_name", "林记商贸"}, {"company_address", "天目山路"},
                        {"province", "浙江省"}, {"city", "杭州市"}, {"area", "拱墅区"}, {"address", "天目山路2号"}, {"county_id", "330105"}}}};
}

// The team record carries its category as JSON text inside a string. The screen shows the "text"
// part and keeps the "value" part as the category id.
const std::string kBusiness = R"([{"text":"服装鞋包","value":"1"}])";

class UpdateShopInfoTest : public shoptest::ShopScreenTest {
 protected:
  // The stored company supplies the company name expected on the certification screen later, and
  // the screens must be registered before open() asks the registry for one.
  void SetUp() override {
    ShopScreenTest::SetUp();
    mztest::storeCompany(1, "林记商贸");
    MZShopCertificateScreens::registerScreens();
  }
  // Scripts one category reply and one team reply, then pushes the screen and lets its reads
  // finish. Both replies serve once, so every call of open() brings its own pair and nothing is
  // left over for the next screen.
  std::shared_ptr<MZUpdateShopInfoController> open(json shop) {
    http->on("GET", kCategoriesPath).json({{"response", {{{"id", 1}, {"parent_id", 0}, {"name", "服装鞋包"}}, {{"id", 2}, {"parent_id", 0}, {"name", "食品"}}}}}).once();
    http->on("POST", shoptest::gateway("mzvpartner.account.team/1.0.0/get")).json(std::move(shop)).once();
    auto made = platform::ScreenRegistry::shared().instantiate("ShopCertificate", "updateShopInfo");
    auto screen = std::dynamic_pointer_cast<MZUpdateShopInfoController>(*made);
    // Set before the push, the way an opener hands them over. The first test follows both values
    // on to the certification screen.
    screen->connectNum = "13800000000";
    screen->verifyType = 2;
    nav->pushViewController(screen, false);
    settle();
    return screen;
  }
};

TEST_F(UpdateShopInfoTest, AShopWithAnAddressIsConfirmedAndHandedOnCorrected) {
  // The first name check is refused once. The second reply has no limit and accepts every later
  // check, so the same screen can be tried twice.
  http->on("POST", shoptest::gateway("xsm.account.teamname/1.0.0/check")).json({{"response", {{"is_success", false}}}}).once();
  http->on("POST", shoptest::gateway("xsm.account.teamname/1.0.0/check")).json({{"response", {{"is_success", true}}}});
  auto screen = open(team(kBusiness, true));
  EXPECT_EQ(screen->shopNameTxt->text(), "林记茶铺");
  EXPECT_EQ(screen->businessKindTF->text(), "服装鞋包");
  EXPECT_EQ(screen->businessKindId, std::optional<std::string>("1"));
  EXPECT_EQ(screen->companyAddressTF->text(), "浙江省 杭州市 西湖区");
  EXPECT_EQ(screen->addressTxt->text(), "文三路1号");
  EXPECT_TRUE(screen->nextStepButton->isEnabled());
  // No company read for a shop with an address.
  EXPECT_TRUE((*net)->requests().size() == 2u);

  // The spaces and the tab around the texts must be gone both from the name sent for checking and
  // from the records handed on.
  screen->shopNameTxt->setText("  林记茶庄\t");
  screen->addressTxt->setText(" 文三路3号 ");
  screen->nextStepAction();
  settle();
  auto refusal = mztest::ui::visibleAlert();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->message, "店铺名称不符合规范，请重新输入");
  EXPECT_EQ(refusal->buttons, std::vector<std::string>{"好的"});
  ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
  // The button has to work again after a refusal, or the name could not be corrected and sent a
  // second time.
  EXPECT_TRUE(screen->nextStepButton->isEnabled());
  EXPECT_EQ(sent("xsm.account.teamname/1.0.0/check").at(0).at("team_name"), "林记茶庄");

  screen->nextStepAction();
  settle();
  auto verifier = std::dynamic_pointer_cast<VerifierViewController>(top());
  ASSERT_TRUE(verifier);
  ASSERT_TRUE(verifier->teamModel && verifier->companyModel);
  EXPECT_EQ(verifier->teamModel->team_name, "林记茶庄");
  // The category changes its form on the way: the JSON text of the team record has become the bare
  // id "1".
  EXPECT_EQ(verifier->teamModel->business, "1");
  EXPECT_EQ(verifier->companyModel->address, "文三路3号");
  EXPECT_EQ(verifier->companyModel->area, "西湖区");
  // No company record was read here, so this name is the one stored for the session in SetUp().
  EXPECT_EQ(verifier->companyModel->company_name, "林记商贸");
  EXPECT_EQ(verifier->companyName, std::optional<std::string>("林记商贸"));
  EXPECT_EQ(verifier->connectNum, "13800000000");
  // With updateType 1 the certification form submits through its update call, and with isToUpdate
  // 1 it opens in re-application mode.
  EXPECT_EQ(verifier->updateType, 1);
  EXPECT_EQ(verifier->isToUpdate, 1);
  EXPECT_TRUE(verifier->isLater);
  EXPECT_EQ(verifier->verifyType, 2);
}

TEST_F(UpdateShopInfoTest, AShopWithoutAnAddressTakesTheCompanysOrRefusesToGoOn) {
  struct Case {
    const char* name;
    json reply;
    std::string region;
    bool nextEnabled;
    std::vector<std::string> toasts;
    std::optional<std::string> alert;
  };
  // The error code decides how a refusal is shown. Code 60100 raises an alert with a fixed text,
  // while 50001 toasts the gateway's own message. A reply that has only company_id is not accepted
  // as a record and ends in the general error toast. In each failing case the region stays blank
  // and the next button stays off.
  const std::vector<Case> cases = {
      {"company read", company(), "浙江省 杭州市 拱墅区", true, {"店铺信息获取中..."}, std::nullopt},
      {"refused company", shoptest::gatewayError(60100, "公司不存在"), "", false, {"店铺信息获取中..."},
       "店铺信息填写不符合规范，请联系公司创建人，并以创建人手机号登录进行修改"},
      {"other refusal", shoptest::gatewayError(50001, "稍后再试"), "", false, {"店铺信息获取中...", "稍后再试"}, std::nullopt},
      {"damaged record", {{"response", {{"company_id", 1}}}}, "", false, {"店铺信息获取中...", "服务器请求错误"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http->on("POST", kCompanyPath).json(c.reply).once();
    auto screen = open(team("", false));
    EXPECT_EQ(screen->companyAddressTF->text(), c.region);
    EXPECT_EQ(screen->nextStepButton->isEnabled(), c.nextEnabled);
    // toasts() gives only what has appeared since it was last asked, so each case sees its own
    // messages.
    EXPECT_EQ(toasts(), c.toasts);
    auto alert = mztest::ui::visibleAlert();
    // Both sides are optional, so an alert that nobody expected fails the case just as a missing
    // one does.
    EXPECT_EQ(alert ? std::optional(alert->message) : std::nullopt, c.alert);
    if (alert) {
      ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));
    }
    // The empty business leaves the category to be picked.
    EXPECT_EQ(screen->businessKindTF->text(), "");
    // Each case starts from the root again, otherwise the screens of earlier cases would pile up
    // on the stack.
    nav->popToViewController(root, false);
    settle();
  }
}

TEST_F(UpdateShopInfoTest, GoingOnNeedsTheRecordsANameAndACategory) {
  http->on("GET", kCategoriesPath).json({{"response", json::array()}}).once();
  http->on("POST", shoptest::gateway("mzvpartner.account.team/1.0.0/get")).json(shoptest::gatewayError(41001, "没有这个店铺")).once();
  auto made = platform::ScreenRegistry::shared().instantiate("ShopCertificate", "updateShopInfo");
  auto failed = std::dynamic_pointer_cast<MZUpdateShopInfoController>(*made);
  nav->pushViewController(failed, false);
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"店铺信息获取中...", "没有这个店铺"}));
  // Without a team record the step stops at a toast: no alert is raised and no name check is sent.
  failed->nextStepAction();
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载中..."});
  nav->popToViewController(root, false);
  settle();

  // The name is checked before the category. In the first round both are wrong, since "not json"
  // yields no category, and only the name is reported. In the second the name is good, so the
  // category is reported.
  for (const auto& [name, message] : {std::pair{std::string("   "), "店铺名称不能为空"}, std::pair{std::string("林记"), "主营类目不能为空"}}) {
    SCOPED_TRACE(message);
    auto screen = open(team("not json", true));
    screen->shopNameTxt->setText(name);
    screen->nextStepAction();
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, message);
    ASSERT_TRUE(mztest::ui::pressAlertButton("知道了"));
    nav->popToViewController(root, false);
    settle();
  }
  // None of the refused attempts may reach the platform's name check.
  EXPECT_TRUE(sent("xsm.account.teamname/1.0.0/check").empty());
}

TEST_F(UpdateShopInfoTest, LeavingAsksFirst) {
  auto screen = open(team(kBusiness, true));
  // False tells the navigation not to pop. The screen stays where it is and leaves only once the
  // question is confirmed.
  EXPECT_FALSE(screen->navigationShouldPopOnBackButton());
  auto question = mztest::ui::visibleAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->message, "确定放弃认证吗？");
  ASSERT_TRUE(mztest::ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(top(), screen);
  screen->navigationShouldPopOnBackButton();
  ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(top(), root);
}

}  // namespace

namespace {

TEST_F(UpdateShopInfoTest, TheFailureScreenOpensTheConfirmingWithTheContactPhone) {
  http->on("GET", kCategoriesPath).json({{"response", json::array()}});
  http->on("POST", shoptest::gateway("mzvpartner.account.team/1.0.0/get")).json(team(kBusiness, true));
  // The failure screen opens the next step only for a refused certification, which it reads itself.
  http->on("POST", shoptest::gateway("mzv.shop.certification/1.0.0/get"))
      .json({{"response", {{"certification", {{"type", 2}, {"status", -1}, {"check_result", json::object()}}}}}});
  auto made = platform::ScreenRegistry::shared().instantiate("ShopCertificate", "failedReason");
  auto reasons = std::dynamic_pointer_cast<MZFailedReasonController>(*made);
  // This number differs from the mobile in the team record, so the check at the end shows that the
  // opener's number is the one passed on.
  reasons->setConnectNum("13900000000");
  nav->pushViewController(reasons, false);
  settle();
  ASSERT_TRUE(mztest::ui::tapButton("重新认证"));
  settle();
  auto screen = std::dynamic_pointer_cast<MZUpdateShopInfoController>(top());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->connectNum, "13900000000");
  EXPECT_EQ(screen->shopNameTxt->text(), "林记茶铺");
}

}  // namespace
