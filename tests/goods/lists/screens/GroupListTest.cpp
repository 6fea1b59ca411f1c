/*
 * Drives the group list screen end to end: stubbed replies go in, the screen comes out of the
 * screen registry, and button taps are judged by the cards, the alerts, the screen on top and the
 * requests handed to the share controller. Stubs have to be in place before open(), which pushes
 * the screen and settles so that its first load is over when the test goes on. open() also fills
 * the fixture's screen, navigation and window, which the tests then act on. The share controller
 * and the send hook are shared by the whole process, so the fixture resets them after a test.
 */
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "goods/lists/screens/MZEditGroupInfoViewController.h"
#include "goods/lists/screens/MZGroupManagementViewController.h"
#include "goods/lists/screens/MZManageGroupViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/PLActionView.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"

namespace {

using nlohmann::json;
using platform::IndexPath;
namespace ui = mztest::ui;

// Takes id, type and count as json so a test can send a number, a string or nothing; type appears
// both as "0" and as 4. The texts derive from the name: "mine" gets "mine desc", a tag_url ending
// in /t/mine and a share_url ending in /s/mine, so a mix-up of the two addresses shows.
json card(json id, const char* name, json type, json itemNum = 3) {
  json g{{"id", id}, {"name", name}, {"type", type}, {"desc", std::string(name) + " desc"},
         {"tag_url", "https://shop.example/t/" + std::string(name)}, {"share_url", "https://shop.example/s/" + std::string(name)}};
  // A null count leaves the key out of the reply altogether, which is a different input from a
  // count that is not a number.
  if (!itemNum.is_null()) g["item_num"] = itemNum;
  return g;
}

json groupsReply(const json& list) { return {{"response", {{"tags", list}}}}; }

class GroupList : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    // open() asks the registry for the list screen and the preview button leads to the web screen,
    // so both are registered before a test body runs.
    MZGroupManagementViewController::registerScreens();
    MZWebViewController::registerScreens();
  }
  void TearDown() override {
    MZShareController::shareInstance().dismissWithAnimation(false);
    // The hook is static and a test may install a lambda that refers to its own locals; cleared
    // here, it cannot be called after those are gone.
    MZGroupManagementViewController::setSendSetUp(nullptr);
    GoodsScreenTest::TearDown();
  }
  std::string tags() const { return path("mzv.itemcategories.tags/1.0.0/get"); }
  void open() {
    auto made = platform::ScreenRegistry::shared().instantiate(MZGroupManagementViewController::kStoryboard,
                                                               MZGroupManagementViewController::kIdentifier);
    screen = std::dynamic_pointer_cast<MZGroupManagementViewController>(made.value());
    // An empty root controller lies under the list, so the list is a pushed screen with a stack to
    // return through.
    navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window = ui::showInWindow(navigation);
    navigation->pushViewController(screen, false);
    mztest::settle();
  }
  // The card as the table shows it, so its buttons find the screen.
  std::shared_ptr<MZGroupCell> cardAt(long section) {
    // A group is a section of its own with a single row, so the section number is the group's
    // place in the list. When the table gives no cell for it, the screen is asked to build one, so
    // a card out of view can be checked too.
    auto cell = std::dynamic_pointer_cast<MZGroupCell>(
        screen->tableView()->cellForRow(IndexPath::forRow(0, section)));
    return cell ? cell : std::dynamic_pointer_cast<MZGroupCell>(
                             screen->cellForRow(*screen->tableView(), IndexPath::forRow(0, section)));
  }

  std::shared_ptr<MZGroupManagementViewController> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;
};

TEST_F(GroupList, CardsShowSystemGroupsWithTheirDescription) {
  // The two one-time stubs are used up in order: the first load gets four groups and the reload
  // further down fails. The cards mix string and number types, and the last two carry a count that
  // is no number and none at all.
  http->on("GET", tags()).once().json(groupsReply(
      json::array({card(1, "custom", "0"), card(2, "hidden", 1), card(3, "hot", "2", "x"), card(4, "new", 4, nullptr)})));
  http->on("GET", tags()).once().fail(7);
  open();
  EXPECT_EQ(screen->title(), "分组管理");
  ASSERT_EQ(screen->groupList().size(), 4u);
  struct Case {
    long section;
    bool system;
    const char* shown;
    const char* count;
  };
  // Types 0 and 1 use the custom title, types 2 and 4 the system title with its description. The
  // counts "x" and missing both come out as 共0件, while 3 gives 共3件.
  for (const auto& c : std::vector<Case>{{0, false, "custom", "共3件"},
                                         {1, false, "hidden", "共3件"},
                                         {2, true, "hot", "共0件"},
                                         {3, true, "new", "共0件"}}) {
    auto cell = cardAt(c.section);
    EXPECT_EQ(cell->customTitle->isHidden(), c.system) << c.shown;
    EXPECT_EQ(cell->systemTitle->isHidden(), !c.system) << c.shown;
    EXPECT_EQ((c.system ? cell->systemTitle : cell->customTitle)->text(), c.shown);
    if (c.system) {
      EXPECT_EQ(cell->systemDetail->text(), std::string(c.shown) + " desc");
    }
    EXPECT_EQ(cell->productNum->text(), c.count) << c.shown;
  }
  screen->viewWillAppear(false);  // a failed reload keeps the cards
  mztest::settle();
  EXPECT_EQ(screen->groupList().size(), 4u);
  // One toast in total: the failed reload raised it and the first load raised none.
  EXPECT_EQ(toasts, std::vector<std::string>{"服务器请求错误"});
}

TEST_F(GroupList, ButtonsCentreTheirIconAndTitle) {
  MZGroupBtn button(platform::ButtonType::Custom, platform::Rect(0, 0, 100, 40));
  button.layoutSubviews();
  // Icon and title stand side by side as one block: 20 + 40 = 60 wide in a button of 100 leaves 20
  // at either side, so the icon starts at 20 and the title at 40. A height of 20 in 40 leaves 10
  // above.
  EXPECT_EQ(button.imageView()->frame(), platform::Rect(20, 10, 20, 20));
  EXPECT_EQ(button.titleLabel()->frame(), platform::Rect(40, 10, 40, 20));
}

// Set flags lock the detail screen: only the merchant's own groups are renamed or deleted.
TEST_F(GroupList, EditOpensTheDetailWithFlagsByType) {
  // The ids run on from 10 in section order, which lets the loop check groupID() as 10 + section.
  http->on("GET", tags()).json(groupsReply(json::array({card(10, "mine", "0"), card(11, "new", 4), card(12, "hot", 2)})));
  http->on("POST", path("mzv.items/1.0.0/get")).json({{"response", {{"total_results", 3}, {"items", json::array()}}}});
  open();
  struct Case {
    long section;
    bool deletable;
    bool canRemove;
  };
  // Three levels of freedom: type 0 has the right bar button and lets goods be removed, type 4
  // lets goods be removed but has no such button, and type 2 allows neither.
  for (const auto& c : std::vector<Case>{{0, true, true}, {1, false, true}, {2, false, false}}) {
    ASSERT_TRUE(ui::tap(*cardAt(c.section)->editBtn));
    mztest::settle();
    auto detail = std::dynamic_pointer_cast<MZEditGroupInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(detail) << c.section;
    EXPECT_EQ(detail->groupID(), 10 + c.section);
    EXPECT_EQ(detail->canRemoveGoodsInGroup(), c.canRemove) << c.section;
    EXPECT_EQ(detail->navigationItem().rightBarButtonItem() != nullptr, c.deletable) << c.section;
    EXPECT_EQ(screen->navigationItem().backBarButtonItem()->title(), "");
    // Back to the list before the next case, since the next edit button belongs to a card there.
    navigation->popViewController(false);
    mztest::settle();
  }
}

TEST_F(GroupList, CustomerServiceCanShareAndPreviewOnly) {
  mztest::storeLevel(2);  // customer service
  http->on("GET", tags()).json(groupsReply(json::array({card(10, "mine", "0")})));
  // The path is that of the tag_url card() makes for "mine", so the preview page finds a reply.
  http->on("GET", "/t/mine").reply(200, "text/html", "<html></html>");
  http->on("POST", path("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "http://s/1"}}}});
  open();
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
  ASSERT_TRUE(ui::tap(*cardAt(0)->editBtn));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "暂无权限");
  // The alert is closed before the next step; otherwise the following visibleAlert() could still
  // be this one.
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  // At this level there is no bar button to tap, so the action is called directly to show that it
  // refuses by itself as well.
  screen->manageGroup();
  EXPECT_EQ(ui::visibleAlert()->message, "请联系高级管理员进行操作");
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  EXPECT_EQ(navigation->topViewController(), screen);

  ASSERT_TRUE(ui::tap(*cardAt(0)->previewBtn));
  mztest::settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), "https://shop.example/t/mine");
  navigation->popViewController(false);
  mztest::settle();

  // The shop name set here is what ends the share title checked below.
  MZKeyChainController::sharedInstance()->shopRenamed("小店");
  // The share controller outlives a single test and keeps its requests, so the check is for one
  // more than before, not for a fixed number.
  const auto before = MZShareController::shareInstance().requests().size();
  ASSERT_TRUE(ui::tap(*cardAt(0)->shareBtn));
  mztest::settle();
  ASSERT_EQ(MZShareController::shareInstance().requests().size(), before + 1);
  const auto& sheet = MZShareController::shareInstance().requests().back();
  // The order matters: the sheet's items are picked by index, and 发送给客户 is index 0.
  EXPECT_EQ(sheet.sort, (std::vector<std::string>{"发送给客户", "微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "短信"}));
  EXPECT_EQ(sheet.title, "发现一些好商品: 小店");
  EXPECT_EQ(sheet.shortTitle, "好东西！看过来！");
  EXPECT_EQ(sheet.url, "https://shop.example/s/mine");
}

TEST_F(GroupList, SendingToACustomerPresentsTheSendScreen) {
  http->on("GET", tags()).json(groupsReply(json::array({card(10, "mine", "0"), card(12, "hot", 2)})));
  http->on("POST", path("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "http://s/1"}}}});
  // A plain controller stands in for the send screen, so the test needs nothing of the real one;
  // the content arrives through the hook instead.
  platform::ScreenRegistry::shared().registerScreen(MZGroupManagementViewController::kSendStoryboard,
                                                    MZGroupManagementViewController::kSendIdentifier,
                                                    [] { return std::make_shared<platform::ViewController>(); });
  std::vector<MZGroupManagementViewController::SendContent> sent;
  MZGroupManagementViewController::setSendSetUp(
      [&](platform::ViewController&, const MZGroupManagementViewController::SendContent& c) { sent.push_back(c); });
  open();
  ASSERT_TRUE(ui::tap(*cardAt(1)->shareBtn));
  mztest::settle();
  auto& sheet = MZShareController::shareInstance();
  ASSERT_TRUE(sheet.actionView());
  sheet.actionView()->clickedItemAtIndex(0);  // "发送给客户"
  // Moves time past the sheet's animation, so that what follows the choice has run before the
  // checks.
  ui::advance(PLActionView::kAnimationDuration);
  mztest::settle();
  ASSERT_EQ(sent.size(), 1u);
  // The text is the name in brackets followed by the short link from the stub, not the long
  // share_url. The content is the group's id as text: section 1 is "hot" with id 12.
  EXPECT_EQ(sent[0].customerContent, "【hot】http://s/1");
  EXPECT_EQ(sent[0].content, "12");
  EXPECT_EQ(sent[0].sendType, 4);
  EXPECT_TRUE(std::dynamic_pointer_cast<platform::NavigationController>(screen->presentedViewController()));
  // The send screen is closed first, so the second send starts from the list with nothing
  // presented over it.
  screen->dismissViewController(false);
  mztest::settle();

  // Without a link only the name stands in the brackets.
  platform::NotificationCenter::defaultCenter().post(MZGroupCell::kShareNotification, nullptr,
                                                     {{"groupName", "mine"}, {"groupID", "10"}});
  // There is no settle() between the post and this check: without a link to shorten, the hook is
  // reached within the post itself.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].customerContent, "【mine】");
}

TEST_F(GroupList, AddingAGroupShowsItOnReturn) {
  // The first load sees one group and later loads see two, so the new card can come from the
  // reload after the form closes.
  http->on("GET", tags()).once().json(groupsReply(json::array({card(10, "mine", "0")})));
  http->on("GET", tags()).json(groupsReply(json::array({card(10, "mine", "0"), card(11, "秋装", "0")})));
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/add")).json({{"response", {{"tag", platform::toJson(goodstest::group(11, "秋装"))}}}});
  open();
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  mztest::settle();
  auto form = std::dynamic_pointer_cast<MZManageGroupViewController>(navigation->topViewController());
  ASSERT_TRUE(form);
  ASSERT_TRUE(ui::type(*form->groupNameTF(), "秋装"));
  ASSERT_TRUE(ui::tap(*form->saveBtn()));
  mztest::settle();
  // The form leaves by itself after a successful save; the test pops nothing.
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(screen->groupList().size(), 2u);
}

}  // namespace
