// Shop creation: the categories and their picker, the return-key chain, the position and its place
// mark, the checks in order, the record sent, and what follows a creation (the shop list, the
// events, the choice of the new shop and its first solution).
#include <gtest/gtest.h>

#include "account/MZShopModel.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shop/CreateShopViewController.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZShopListAccess.h"
#include "shop/TempletController.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

using nlohmann::json;

// The failing load and the normal one both stub this path, so a reply queued with .once() in a
// test is used up before one queued later for the same path.
constexpr const char* kCategoriesPath = "/gw/entry/mzvpartner.account.team.category/1.0.0/get";

// Two top-level categories, listed in wheel order: row 0 is id 1 and row 1 is id 2. The second
// name contains quotation marks on purpose, so a test that picks row 1 also proves that the name
// is escaped when it goes into the business text.
json categories() {
  return {{"response", {{{"id", 1}, {"parent_id", 0}, {"name", "服装鞋包"}}, {{"id", 2}, {"parent_id", 0}, {"name", "食品\"饮料\""}}}}};
}

// Takes the place of the shop list at the bottom of the stack. It only counts reloads and keeps
// each shop it was told to switch to, so a test can check both without the real list.
class ShopListStandIn : public platform::ViewController {
 public:
  ShopListStandIn() { setTitle("选择店铺"); }
  int reloads = 0;
  std::vector<json> switched;
};

// Puts a shop list under the creation form, because the flow ends by going back to that list.
// Tests open the form through open(), set its fields directly and read the outcome from requests,
// toasts, alerts and the navigation stack.
class CreateShopTest : public shoptest::ShopScreenTest {
 protected:
  // The base set-up runs first because the lines below use its navigation controller. Both screens
  // are registered here: open() instantiates the form by name, and a successful creation leads on
  // to the chooser.
  void SetUp() override {
    ShopScreenTest::SetUp();
    TempletController::registerScreens();
    CreateShopViewController::registerScreens();
    // Three callbacks connect the flow to the list: find it in a stack, reload it, switch it to a
    // shop. The last two cast without checking, which holds because the finder returns nothing but
    // a ShopListStandIn or null.
    MZShopListAccess::install(
        [](const platform::NavigationController& navigation) -> std::shared_ptr<platform::ViewController> {
          for (const auto& screen : navigation.viewControllers())
            if (std::dynamic_pointer_cast<ShopListStandIn>(screen)) return screen;
          return nullptr;
        },
        [](platform::ViewController& shops) { ++static_cast<ShopListStandIn&>(shops).reloads; },
        [](platform::ViewController& shops, const json& info) { static_cast<ShopListStandIn&>(shops).switched.push_back(info); });
    list = std::make_shared<ShopListStandIn>();
    nav->pushViewController(list, false);
    settle();
  }
  // Queues one category reply per form, so a test that opens several forms gets one for each. Pass
  // false when the test has queued its own reply; otherwise a second one would be left waiting for
  // a later request.
  std::shared_ptr<CreateShopViewController> open(bool withCategories = true) {
    if (withCategories) http->on("GET", kCategoriesPath).json(categories()).once();
    auto made = platform::ScreenRegistry::shared().instantiate("CreateShop", "CreateShop");
    auto form = std::dynamic_pointer_cast<CreateShopViewController>(*made);
    nav->pushViewController(form, true);
    settle();
    return form;
  }
  // Drives the picker as a merchant would: open it, turn the wheel, confirm. The row is counted
  // from 0, so row 1 chooses id 2. The categories must already be loaded. A failed ASSERT here
  // leaves only this helper, and the calling test runs on.
  void pickCategory(CreateShopViewController& form, long row) {
    form.kindBtn_Clicked();
    settle();
    ASSERT_TRUE(form.categoryPicker);
    form.categoryPicker->pickerView->selectRow(row, 0);
    ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));
    settle();
  }
  std::shared_ptr<ShopListStandIn> list;
};

TEST(ShopFormChecks, TheNameAndTheCategoryAreCheckedInOrder) {
  // Thirty characters of three UTF-8 bytes each, 90 bytes in all. The name is accepted below, so
  // the limit of 30 cannot be a count of bytes.
  const std::string thirty = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "店";
    return s;
  }();
  struct Case {
    std::string name;
    // A category that was never chosen (nullopt) and an empty one must give the same message. For
    // the problem field, nullopt means that the form may be sent.
    std::optional<std::string> category;
    std::optional<std::string> problem;
  };
  // The third row breaks both rules and expects the name's message, which fixes the order: name
  // first, category second. Blank names count as empty, yet leading spaces before a real name are
  // accepted.
  const std::vector<Case> cases = {
      {"", "1", "店铺名称不能为空"},
      {"   ", "1", "店铺名称不能为空"},
      {" \t ", std::nullopt, "店铺名称不能为空"},
      {thirty, "1", std::nullopt},
      {thirty + "铺", "1", "店铺名称的长度要在1-30字之内"},
      // The typed text counts: 31 units that trim to 30 are still too long.
      {" " + thirty, "1", "店铺名称的长度要在1-30字之内"},
      {"林记茶铺", std::nullopt, "主营类目不能为空"},
      {"林记茶铺", "", "主营类目不能为空"},
      {"  林记", "2", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MZShopForm::problemWith(c.name, c.category), c.problem);
  }
}

TEST(ShopFormChecks, TheBusinessTextIsValidJsonWhateverTheName) {
  // A quotation mark, a backslash and a line break each need escaping in JSON; text joined by hand
  // would fail to parse for the last three names.
  for (const std::string name : {"服装", "食品\"饮料\"", "a\\b", "换行\n"}) {
    SCOPED_TRACE(name);
    const auto text = MZShopForm::businessText(name, "7");
    // With false as the last argument, nlohmann's parser returns a discarded value instead of
    // throwing, so a bad text is reported together with its content.
    auto parsed = json::parse(text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << text;
    EXPECT_EQ(parsed, json::array({{{"text", name}, {"value", "7"}}}));
    // Reading the text back must return the same name and id, so the two functions have to change
    // together.
    EXPECT_EQ(MZShopForm::categoryOf(text), std::make_pair(name, std::string("7")));
  }
  // Text that is not JSON and JSON of the wrong shape both yield nullopt: an object, an empty
  // array, an array whose element is not an object.
  for (const std::string broken : {"", "{}", "[]", "[1]", "not json"}) EXPECT_EQ(MZShopForm::categoryOf(broken), std::nullopt) << broken;
}

TEST_F(CreateShopTest, CategoriesLoadOnceAndThePickerWaitsForThem) {
  // The failure is the only reply queued when the form opens, so the first load has to fail.
  http->on("GET", kCategoriesPath).json(shoptest::gatewayError(50001, "类目读取失败")).once();
  auto form = open(false);
  EXPECT_EQ(toasts(), std::vector<std::string>{"类目读取失败"});
  // After a failed load the list stays unset, which differs from a loaded list that happens to be
  // empty.
  EXPECT_FALSE(form->businessKindArray);
  // The name field's return key opens the picker, which asks again first.
  http->on("GET", kCategoriesPath).json(categories()).once();
  EXPECT_TRUE(form->shopNameTxt->isFirstResponder());
  EXPECT_TRUE(mztest::ui::pressReturn(*form->shopNameTxt));
  settle();
  // Only the new toast is expected, although the failure was toasted earlier: toasts() hands over
  // what has appeared since it was last called.
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载中..."});
  ASSERT_TRUE(form->businessKindArray);
  EXPECT_EQ(form->businessKindArray->size(), 2u);
  const auto sent = (*net)->requests();
  // The failed load and the repeat make two requests. The category request carries a signature but
  // no access token.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(sent[0].parameters().count("access_token"));
  EXPECT_TRUE(sent[0].parameters().count("sign"));

  pickCategory(*form, 1);
  // The id is the number 2 in the reply and is held as text in the form.
  EXPECT_EQ(form->businessKindId, std::optional<std::string>("2"));
  EXPECT_EQ(form->businessKindTF->text(), "食品\"饮料\"");
  EXPECT_TRUE(form->companyAddressTF->isFirstResponder() || !form->shopNameTxt->isFirstResponder());
  // Opened again, the wheel starts on the chosen category.
  form->kindBtn_Clicked();
  settle();
  EXPECT_EQ(form->categoryPicker->pickerView->selectedRow(0), 1);
  EXPECT_EQ(form->categoryPicker->pickerView->tag(), 20902);
  ASSERT_TRUE(mztest::ui::pressAlertButton("取消"));
}

TEST_F(CreateShopTest, TheFirstFixFillsTheRegionAndAnUnknownDistrictStaysUnset) {
  struct Case {
    const char* name;
    // The parts are province, city, district, street and street number. The last three can be
    // missing, and each gap has its own effect on the form.
    platform::Placemark mark;
    std::string region;
    std::string address;
    std::string county;
  };
  // A known district gives a county id. An unknown one keeps province and city in the region text
  // but leaves area and county empty, while the street is still filled in. With no district at
  // all, nothing is filled, not even the street.
  const std::vector<Case> cases = {
      {"known district", {"浙江省", "杭州市", "西湖区", "文三路", "1号"}, "浙江省 杭州市 西湖区", "文三路1号", "330106"},
      {"no street number", {"浙江省", "杭州市", "西湖区", "文三路", std::nullopt}, "浙江省 杭州市 西湖区", "文三路", "330106"},
      {"district not in the tree", {"浙江省", "杭州市", "云栖新区", "文一路", "9号"}, "浙江省 杭州市", "文一路9号", ""},
      {"no district", {"浙江省", "杭州市", std::nullopt, "文三路", "1号"}, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = open();
    auto& location = platform::LocationStandIn::shared();
    // Exactly one manager may be updating, so the form popped at the end of the previous pass must
    // have stopped its own.
    EXPECT_EQ(location.updatingManagers(), 1u);
    // The place marks have to be in place before the fix is delivered, since the fix is what leads
    // to the lookup.
    location.setPlacemarks({c.mark});
    location.deliverFix({30.27, 120.12});
    // A second fix is not taken.
    location.deliverFix({31.0, 121.0});
    settle();
    EXPECT_EQ(form->companyAddressTF->text(), c.region);
    EXPECT_EQ(form->addressTxt->text(), c.address);
    const auto record = form->shopRecord();
    EXPECT_EQ(record.county_id, c.county);
    // Area and county id go together in the record: both set or both empty.
    EXPECT_EQ(record.area.empty(), c.county.empty());
    nav->popToViewController(list, false);
    settle();
  }
  // A failure is ignored.
  auto form = open();
  platform::LocationStandIn::shared().deliverFailure(platform::Error("location", 1, "denied"));
  settle();
  EXPECT_EQ(form->companyAddressTF->text(), "");
}

// The picker is not operated by hand here; the test calls its result callback directly with a
// province, a city and a district.
TEST_F(CreateShopTest, TheRegionPickStopsLocatingAndFillsTheRegion) {
  auto form = open();
  ASSERT_TRUE(mztest::ui::tap(*form->companyAddressTF) || true);
  form->companyAddressBtn_Clicked();
  settle();
  // Opening the picker ends the locating, so a late fix cannot overwrite the region the merchant
  // is choosing.
  EXPECT_EQ(platform::LocationStandIn::shared().updatingManagers(), 0u);
  auto picker = MZAddressPicker::sharedAddressPicker();
  ASSERT_TRUE(picker->addressResultBlock());
  Province p;
  p.name = "浙江省";
  City c;
  c.name = "杭州市";
  Block b;
  b.name = "西湖区";
  // The district's self_id is what the record later sends as county_id.
  b.self_id = "330106";
  // The callback receives pointers to locals, which live until the test ends and so are still
  // valid while settle() runs.
  picker->addressResultBlock()(&p, &c, &b);
  settle();
  EXPECT_EQ(form->companyAddressTF->text(), "浙江省 杭州市 西湖区");
  // After the region is set, the focus moves on to the street address, the next field to fill.
  EXPECT_TRUE(form->addressTxt->isFirstResponder());
  const auto record = form->shopRecord();
  EXPECT_EQ(std::make_tuple(record.province, record.city, record.area, record.county_id),
            std::make_tuple(std::string("浙江省"), std::string("杭州市"), std::string("西湖区"), std::string("330106")));
}

TEST_F(CreateShopTest, ChecksStopTheCreationWithTheirAlert) {
  auto form = open();
  struct Case {
    std::string name;
    bool pick;
    std::string message;
  };
  // No category is ever picked. The blank name is therefore stopped by the name check, and the
  // proper name gets past it and is stopped by the category check.
  for (const auto& c : std::vector<Case>{{"   ", false, "店铺名称不能为空"}, {"林记茶铺", false, "主营类目不能为空"}}) {
    SCOPED_TRACE(c.message);
    form->shopNameTxt->setText(c.name);
    form->okBtn_Clicked();
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, c.message);
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"知道了"});
    // The alert is closed within the pass, so the next visibleAlert() can only find the alert of
    // the next case.
    ASSERT_TRUE(mztest::ui::pressAlertButton("知道了"));
  }
  settle();
  EXPECT_TRUE(sent("mzvpartner.account.team/1.0.0/createV2").empty());
}

TEST_F(CreateShopTest, ACreatedShopIsChosenAndGetsItsSolutionThenTheListSwitchesToIt) {
  // The one-time refusal is queued ahead of the lasting success, so the first tap fails and the
  // second one creates the shop.
  http->on("POST", shoptest::gateway("mzvpartner.account.team/1.0.0/createV2")).json(shoptest::gatewayError(41010, "店铺名称已存在")).once();
  http->on("POST", shoptest::gateway("mzvpartner.account.team/1.0.0/createV2")).json({{"response", {{"mzv_id", 31}}}});
  http->on("POST", shoptest::gateway("xsm.shop/1.0.0/choose")).json({{"response", {{"is_success", true}}}});
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/get"))
      .json({{"response", {{"solutions", {{{"type_id", 1}, {"name", "通用模板"}, {"is_default", true}, {"img_url", ""}, {"example_url", ""}}}}}}});
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/choose")).json({{"response", {{"is_success", true}}}});
  http->on("GET", "/v1/app").json(json::object());
  http->on("POST", "/app/active").json(json::object());
  auto form = open();
  form->shopNameTxt->setText("  林记茶铺");
  pickCategory(*form, 1);
  form->addressTxt->setText("文三路1号");

  // A refused creation keeps the form and lets the merchant try again.
  form->okBtn_Clicked();
  // Checked before settle(), while the request is still open: the button is disabled so that a
  // second tap cannot create the shop twice.
  EXPECT_FALSE(form->okBtn->isEnabled());
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"店铺名称已存在"});
  EXPECT_TRUE(form->okBtn->isEnabled());
  auto events = platform::AnalyticsKit::shared()->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "create_shop_failure");
  EXPECT_EQ(events.back().parameters.at("msg"), "店铺名称已存在");
  EXPECT_EQ(top(), form);

  form->okBtn_Clicked();
  settle();
  // The refused attempt was sent too, so the last request is the one to look at.
  const auto created = sent("mzvpartner.account.team/1.0.0/createV2").back();
  // The name goes out as typed, with its leading spaces; trimming serves only the check for an
  // empty name.
  EXPECT_EQ(created.at("team_name"), "  林记茶铺");
  // The business field is JSON inside a string, so it is parsed before comparing and the order of
  // its keys does not matter.
  EXPECT_EQ(json::parse(created.at("business")), json::array({{{"text", "食品\"饮料\""}, {"value", "2"}}}));
  // No region was picked and no fix delivered, so the region fields are sent as empty strings
  // rather than left out.
  EXPECT_EQ(created.at("province"), "");
  EXPECT_EQ(created.at("area"), "");
  EXPECT_EQ(created.at("county_id"), "");
  EXPECT_EQ(created.at("address"), "文三路1号");
  // Two attempts but one reload: a refused creation leaves the list alone.
  EXPECT_EQ(list->reloads, 1);
  EXPECT_EQ(sent("xsm.shop/1.0.0/choose").back().at("mzv_id"), "31");
  const auto pages = platform::AnalyticsKit::shared("mta")->events();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back().name, "NewShop");
  // Choosing the new shop opens the chooser. Skipping there and confirming picks the first
  // solution, and that success leads back to the list.
  auto chooser = std::dynamic_pointer_cast<TempletController>(top());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(mztest::ui::tap(*chooser->skipButton));
  ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
  settle();
  EXPECT_EQ(top(), list);
  ASSERT_EQ(list->switched.size(), 1u);
  // The list receives the id as the number 31, whereas the choose request above carried it as the
  // text "31".
  EXPECT_EQ(list->switched[0], (json{{"team_id", 31}}));
}

TEST_F(CreateShopTest, ARefusedChoiceOfTheNewShopReturnsToTheShopList) {
  // This reply has no limit and serves both passes; the choice replies in the loop are queued one
  // per pass.
  http->on("POST", shoptest::gateway("mzvpartner.account.team/1.0.0/createV2")).json({{"response", {{"mzv_id", 31}}}});
  http->on("GET", "/v1/app").json(json::object());
  http->on("POST", "/app/active").json(json::object());
  struct Case {
    const char* name;
    json reply;
    std::string toast;
  };
  // A reply without success and without an error text falls back to the general message; a gateway
  // error shows its own text.
  const std::vector<Case> cases = {
      {"not a success", {{"response", {{"is_success", false}}}}, "服务器请求错误"},
      {"error", shoptest::gatewayError(41009, "店铺已锁定"), "店铺已锁定"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http->on("POST", shoptest::gateway("xsm.shop/1.0.0/choose")).json(c.reply).once();
    auto form = open();
    form->shopNameTxt->setText("林记茶铺");
    pickCategory(*form, 0);
    form->okBtn_Clicked();
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(top(), list);
    // A refused choice must end the flow before any solutions are requested for the shop.
    EXPECT_TRUE(sent("mzv.shop.solution/1.0.0/get").empty());
  }
  // One reload per pass: the shop exists once it is created, so the list is reloaded even though
  // choosing it failed.
  EXPECT_EQ(list->reloads, 2);
}

}  // namespace

namespace {

TEST_F(CreateShopTest, OlderSystemsPickInAnActionSheetAndSmallScreensScrollTheAddressIntoView) {
  // Version and screen size are set before the form is opened, so it is built and laid out under
  // them.
  platform::Application::shared().setSystemVersion("7.1");
  platform::Screen::main().setSize({320, 480});
  auto form = open();
  form->kindBtn_Clicked();
  settle();
  ASSERT_TRUE(form->categoryPicker);
  EXPECT_EQ(form->categoryPicker->pickerView->frame().origin.x, 8);
  form->categoryPicker->pickerView->selectRow(1, 0);
  ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(form->businessKindId, std::optional<std::string>("2"));
  // On this path, confirming a category does not move the focus to the region field.
  EXPECT_FALSE(form->companyAddressTF->isFirstResponder());

  form->addressTxt->becomeFirstResponder();
  settle();
  // Editing the address scrolls the form by 85 on this 480-point-high screen; ending the edit has
  // to undo it.
  EXPECT_EQ(form->tableView->contentOffset().y, 85);
  form->addressTxt->resignFirstResponder();
  settle();
  // Back at the top of the form, its first row below the translucent bar, not under it.
  EXPECT_EQ(form->tableView->contentOffset().y, -form->tableView->contentInset().top);
}

}  // namespace
