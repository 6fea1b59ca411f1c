// The outlet screens over libcurl against the local platform, as a merchant uses them: the list by
// tab, a new outlet placed on the map page (its link hands the place back through the bridge) and
// saved with an uploaded picture, an edit that keeps the hours, and the delete.
#include "outlets/MZAddDoorShopViewController.h"
#include "outlets/MZDoorShopService.h"
#include "outlets/MZDoorShopSetController.h"
#include "outlets/MZOutletScreens.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZWebViewController.h"

namespace lptest {
namespace {

namespace ui = mztest::ui;
using nlohmann::json;

// Drives the real outlet screens on a navigation stack and checks both what they show and what
// reached the platform. SetUp registers the screens before a test makes one, signs in, chooses
// shop 11 and shows the stack. The first test pushes the list, walks through the map page and the
// form, and compares the list with the journal's parameters after each save. The second test skips
// the screens and calls the outlet service directly for the same shop.
class OutletRoad : public LocalPlatformTest, protected ui::NavigationStack {
 protected:
  void SetUp() override {
    LocalPlatformTest::SetUp();
    MZOutletScreens::registerScreens();
    MZWebViewController::registerScreens();
    platform::UserDefaults::standard().set("UserLevel", 2);
    signIn();
    choose(11);
    showNavigationStack();
  }
  // Each probe first advances the UI by 0.5 and then asks done, so delayed UI work can go on while
  // the network answers. done runs many times and must have no side effects. settle() also runs
  // after a timeout, but the result is the one found before it.
  bool waitFor(const std::function<bool()>& done) {
    const bool ok = mztest::runUntil([&] {
      ui::advance(0.5);
      return done();
    });
    settle();
    return ok;
  }
  // Gives the names in the order of the list on screen; list must be set first.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& item : list->list->items()) out.push_back(item.shop->name);
    return out;
  }
  // The journal's parameters of the last call to a gateway method.
  json lastParams(const std::string& method) const {
    // The whole journal is walked and a later match overwrites an earlier one, so the last call
    // wins. Without a match the result is null JSON, which is why the add is checked with
    // is_object() before its fields are read.
    json found;
    for (const auto& line : journal()) {
      if (line.value("gateway_method", "") == method) found = line["params"];
    }
    return found;
  }
  // Null until the test makes the screen; names() and the waits read through it.
  std::shared_ptr<MZDoorShopSetController> list;
};

TEST_F(OutletRoad, AMerchantListsAddsThroughTheMapPageEditsAndDeletesAnOutlet) {
  list = MZOutletScreens::make<MZDoorShopSetController>();
  push(list);
  ASSERT_TRUE(waitFor([&] { return list->list->items().size() == 3; }));
  ASSERT_TRUE(ui::tapButton("线下门店"));
  // The tab narrows three outlets to two, so the changed count shows that the tab's own reply has
  // arrived.
  ASSERT_TRUE(waitFor([&] { return list->list->items().size() == 2; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"林记茶铺西湖店", "林记茶铺武林店"}));

  // A new outlet: the map page over a waiting form; its first place is chosen.
  ASSERT_TRUE(ui::tap(*list->navigationItem().rightBarButtonItem()));
  settle();
  auto map = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(map);
  // All three conditions are needed: the web view may not exist yet, may still be loading, or may
  // have a document without links, and clickLink(0) needs the first link.
  ASSERT_TRUE(waitFor([&] { return map->webview() && !map->webview()->isLoading() && !map->webview()->document().links().empty(); }));
  ASSERT_TRUE(map->webview()->clickLink(0));
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<MZAddDoorShopViewController>(top()) != nullptr; }));
  auto form = std::dynamic_pointer_cast<MZAddDoorShopViewController>(top());
  // Nothing was typed here: the address came with the place chosen on the map page.
  EXPECT_EQ(form->doorShopLocationLB->text(), "天目山路176号");
  ASSERT_TRUE(ui::tap(*form->storeBtn));
  ASSERT_TRUE(ui::type(*form->doorShopName, "林记茶铺天目山店"));
  ASSERT_TRUE(ui::type(*form->doorshopPhone2, "87005555"));
  form->pictureGrid->addTaken({platform::Image::withColor(platform::Color::rgb(0.8, 0.3, 0.3), {16, 16})});
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  // The return to the list and the reload are separate events, so both are awaited: the two stores
  // plus the new one make three.
  ASSERT_TRUE(waitFor([&] { return top() == list && list->list->items().size() == 3; }));
  EXPECT_EQ(names().front(), "林记茶铺天目山店");
  const auto added = lastParams("mzv.offline/1.0.0/add");
  ASSERT_TRUE(added.is_object());
  // The test never enters a district, so this id can only come from the chosen place.
  EXPECT_EQ(added["county_id"], "330106");
  // rfind(prefix, 0) == 0 means "starts with": the picture was given as an image in memory, yet
  // the add carries an address on the static-file host.
  EXPECT_EQ(added["image"].get<std::string>().rfind(config.staticFileBase, 0), 0u) << added.dump();

  // Edit it: a new name; the hours and pictures go back as they were.
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 0}));
  settle();
  form = std::dynamic_pointer_cast<MZAddDoorShopViewController>(top());
  ASSERT_TRUE(form);
  // The form opens before it can be saved; the tap has to wait for the button.
  ASSERT_TRUE(waitFor([&] { return form->saveBtn->isEnabled(); }));
  // The old name is erased first so that the field holds just the new one.
  ASSERT_TRUE(ui::eraseText(*form->doorShopName));
  ASSERT_TRUE(ui::type(*form->doorShopName, "天目山店"));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  // An edit leaves the count at three, so the new name in front is the sign that the list was
  // reloaded.
  ASSERT_TRUE(waitFor([&] { return top() == list && names().front() == "天目山店"; }));
  EXPECT_EQ(lastParams("mzv.offline/1.0.0/update")["image"], added["image"]);

  // The outlet with plain-text hours keeps them through a save.
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 2}));
  settle();
  form = std::dynamic_pointer_cast<MZAddDoorShopViewController>(top());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->doorshopBSHours->text(), "每天 10:00-20:00，节假日照常营业");
  ASSERT_TRUE(waitFor([&] { return form->saveBtn->isEnabled(); }));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  ASSERT_TRUE(waitFor([&] { return top() == list; }));
  // The rename above was an update too; lastParams gives the later one, made by this save.
  const auto kept = lastParams("mzv.offline/1.0.0/update");
  EXPECT_EQ(kept["business_hours"], "每天 10:00-20:00，节假日照常营业");
  const std::string store = config.staticFileBase + "/outlets/";
  // The pictures go out as one text, full addresses joined by commas without spaces, in their old
  // order.
  EXPECT_EQ(kept["image"], store + "3a.png," + store + "3b.png," + store + "3c.png");

  // Delete the new one.
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 0}));
  settle();
  form = std::dynamic_pointer_cast<MZAddDoorShopViewController>(top());
  ASSERT_TRUE(form);
  ASSERT_TRUE(ui::tap(*form->navigationItem().rightBarButtonItem()));
  // Two alerts follow each other: the first offers the deletion, the second confirms it.
  ASSERT_TRUE(ui::pressAlertButton("删除"));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  // Three less one leaves the two stores the tab showed at first.
  ASSERT_TRUE(waitFor([&] { return top() == list && list->list->items().size() == 2; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"林记茶铺西湖店", "林记茶铺武林店"}));
}

TEST_F(OutletRoad, TheOutletCallsAreAnsweredAndRefusalsCarryTheirReason) {
  auto page = await<MZDoorShopListReply>([](auto done) {
    MZDoorShopService::getDoorShopListWithKeyword(std::string("武林"), 0, 1, 20, std::move(done));
  });
  ASSERT_TRUE(page) << page.error();
  ASSERT_EQ(page->models.size(), 1u);
  // A thumbnail's address is the picture's own address with a size suffix after "!".
  EXPECT_EQ(page->models[0]->image_thumb.front(), config.staticFileBase + "/outlets/3a.png!240x240+2x.jpg");
  auto shop = page->models[0];
  // The thumbnail is put in the place of the full picture, and the refusal's text must name it.
  shop->image = {shop->image_thumb.front()};
  shop->business_hours_advanced = std::vector<json>{};
  auto refused = await<bool>([&](auto done) { MZDoorShopService::updateDoorShop(shop, std::move(done)); });
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("缩略图"), std::string::npos);
  // No outlet has this id, so the call ends in an error with the platform's text rather than in a
  // false value.
  auto missing = await<bool>([](auto done) { MZDoorShopService::deleteDoorShop(std::string("999"), std::move(done)); });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "网点不存在");
  // With one outlet a page, the second page holds just the second store.
  auto pageTwo = await<MZDoorShopListReply>([](auto done) {
    MZDoorShopService::getDoorShopListWithKeyword(std::nullopt, 2, 2, 1, std::move(done));
  });
  ASSERT_TRUE(pageTwo) << pageTwo.error();
  ASSERT_EQ(pageTwo->models.size(), 1u);
  EXPECT_EQ(pageTwo->models[0]->name, "林记茶铺武林店");
}

}  // namespace
}  // namespace lptest
