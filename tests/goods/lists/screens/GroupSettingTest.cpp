/*
 * Tests the screen that ticks groups for goods in its three uses: saving one item's groups,
 * handing a choice back to an edit form, and changing several items at once. openModal() and
 * openBatch() give the screen its data before it is shown, then settle so that its group list is
 * loaded. The tests tick rows, press confirm and compare the requests, the toasts and what
 * finishBlock received. The last tests go on to the form that adds a group and back. Replies have
 * to be stubbed before the screen is opened.
 */
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/screens/MZManageGroupViewController.h"
#include "goods/lists/screens/MZTagSettingController.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Screen.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using nlohmann::json;
using platform::IndexPath;
namespace ui = mztest::ui;
using goodstest::group;

// With false the request itself succeeds but the answer is a refusal, a different path from
// fail(), where no usable reply arrives.
json ok(bool flag = true) { return {{"response", {{"is_success", flag}}}}; }

class GroupSetting : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    MZTagSettingController::registerScreens();
  }
  std::string tags() const { return path("mzv.itemcategories.tags/1.0.0/get"); }

  // The modal ways: the registry's navigation controller presented over a host screen.
  std::shared_ptr<MZTagSettingController> openModal(const std::function<void(MZTagSettingController&)>& setUp) {
    host = std::make_shared<platform::ViewController>();
    window = ui::showInWindow(host);
    auto made = platform::ScreenRegistry::shared().instantiate(MZTagSettingController::kStoryboard,
                                                               MZTagSettingController::kOneItemIdentifier);
    // This registry entry gives a navigation controller; the screen under test is its first
    // controller.
    modal = std::dynamic_pointer_cast<platform::NavigationController>(made.value());
    auto screen = std::dynamic_pointer_cast<MZTagSettingController>(modal->viewControllers().front());
    // Type, item and finishBlock are set before the screen is presented, so they are there when it
    // loads its groups.
    setUp(*screen);
    host->presentViewController(modal, false);
    mztest::settle();
    return screen;
  }
  std::shared_ptr<MZTagSettingController> openBatch(std::vector<std::int32_t> ids) {
    // Here the registry gives the bare screen, pushed over an empty root. A stack of one
    // afterwards means the screen has left.
    navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window = ui::showInWindow(navigation);
    auto made = platform::ScreenRegistry::shared().instantiate(MZTagSettingController::kStoryboard,
                                                               MZTagSettingController::kBatchIdentifier);
    auto screen = std::dynamic_pointer_cast<MZTagSettingController>(made.value());
    for (auto id : ids) {
      MZProductModel row;
      row.num_iid = id;
      // The items come in ticked, as rows picked in a list are; the batch test checks that they
      // are reported back unticked.
      row.checked = true;
      screen->theProducts.push_back(row);
    }
    navigation->pushViewController(screen, false);
    mztest::settle();
    return screen;
  }
  // Selecting a row toggles it, so a second tick on the same row takes the group out again.
  static bool tick(MZTagSettingController& screen, long row) {
    return ui::selectRow(*screen.groupsTableView(), IndexPath::forRow(row, 0));
  }
  static std::string mark(MZTagSettingController& screen, long row) {
    // The screen builds the cell anew, so the image tells the current choice and not what an older
    // cell still shows.
    return screen.cellForRow(*screen.groupsTableView(), IndexPath::forRow(row, 0))->imageView()->shownImage()->name();
  }

  std::shared_ptr<platform::ViewController> host;
  std::shared_ptr<platform::NavigationController> modal;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;
  // One entry for each run of finishBlock, holding the chosen ids in order. Empty means the block
  // has not run.
  std::vector<std::vector<std::int64_t>> finished;
};

// Opened either way, the confirm bar lies at the screen's foot with no blank band under it, and
// the last group's row shows above it.
TEST_F(GroupSetting, TheConfirmBarLiesAtTheScreensFootEitherWay) {
  // The reply has no once(), so it serves both rounds of the loop.
  http->on("GET", tags()).json(goodstest::tagsReply({group(10, "鞋"), group(12, "帽")}));
  const double foot = platform::Screen::main().bounds().height();
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "one item");
    auto screen = batch ? openBatch({7}) : openModal([](MZTagSettingController& s) { s.productTagType = 1; });
    auto button = screen->confirmBtn();
    EXPECT_NEAR(ui::windowBottom(*button->superview()), foot, 0.5);
    // The bar touches the foot and the button keeps 10 free below it; half a unit is allowed for
    // rounding.
    EXPECT_NEAR(ui::windowBottom(*button), foot - 10, 0.5);
    // Two groups were sent, so row 1 is the last one, the row a misplaced bar would cover.
    auto lastRow = screen->groupsTableView()->cellForRow(IndexPath::forRow(1, 0));
    ASSERT_TRUE(lastRow);
    EXPECT_LE(ui::windowBottom(*lastRow), ui::windowTop(*button->superview()));
    const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
    // A warning from the captured screen fails the test, with the screen's text added to show
    // where.
    for (const auto& warning : shown.warnings) ADD_FAILURE() << warning << "\n" << shown.text();
  }
}

// A system group the item already has is not listed, yet stays chosen and is sent again.
TEST_F(GroupSetting, OneItemSavesItsGroupsWithHiddenSystemGroupsKept) {
  http->on("GET", tags()).json(goodstest::tagsReply({group(2, "热销", 2), group(10, "鞋"), group(12, "帽")}));
  // The first save fails and the next one succeeds, so the same choice is confirmed twice.
  http->on("POST", path("mzv.item/1.0.0/update")).once().fail(7);
  http->on("POST", path("mzv.item/1.0.0/update")).json(ok());
  auto screen = openModal([this](MZTagSettingController& s) {
    s.productTagType = 1;
    MZProductModel item;
    item.num_iid = 55;
    // The item starts with the system group 2 and the custom group 10; the list will show 10 and
    // 12.
    item.item_tags = std::vector<MZTagModel>{group(2, "热销", 2), group(10, "鞋")};
    s.theProduct = item;
    s.finishBlock = [this](const std::vector<MZTagModel>& chosen) { finished.push_back(goodstest::tagIds(chosen)); };
  });
  EXPECT_EQ(screen->title(), "设置商品分组");
  EXPECT_EQ(screen->confirmBtn()->currentTitle(), "完成");
  EXPECT_EQ(goodstest::tagIds(screen->groupList()), (std::vector<std::int64_t>{10, 12}));
  // The item's own group is ticked from the start, without a tap.
  EXPECT_EQ(mark(*screen, 0), "list_edit_selected");
  EXPECT_EQ(mark(*screen, 1), "list_edit_unselect");
  ASSERT_TRUE(tick(*screen, 1));
  ASSERT_TRUE(ui::tap(*screen->confirmBtn()));
  mztest::settle();
  // The item's groups come first in their order and the newly ticked one is added at the end: 2
  // and 10, then 12. Group 2 is sent although no row shows it.
  EXPECT_EQ(http->requests().back().parameters().at("tag_ids"), "2,10,12");
  EXPECT_EQ(http->requests().back().parameters().at("num_iid"), "55");
  EXPECT_EQ(toasts, std::vector<std::string>{"服务器请求错误"});
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(host->presentedViewController(), modal);  // stays with the choice after a failure

  ASSERT_TRUE(ui::tap(*screen->confirmBtn()));
  mztest::settle();
  EXPECT_EQ(toasts.back(), "设置成功");
  // finishBlock ran once, after the save that succeeded, and got the hidden group as well.
  EXPECT_EQ(finished, (std::vector<std::vector<std::int64_t>>{{2, 10, 12}}));
  EXPECT_EQ(host->presentedViewController(), nullptr);
}

// No item is set here, and that makes confirm hand the choice to finishBlock instead of saving it.
TEST_F(GroupSetting, EditFormChoiceIsHandedBackWithoutARequest) {
  http->on("GET", tags()).json(goodstest::tagsReply({group(7, "A"), group(12, "B"), group(30, "C")}));
  auto screen = openModal([this](MZTagSettingController& s) {
    s.productTagType = 1;
    s.finishBlock = [this](const std::vector<MZTagModel>& chosen) { finished.push_back(goodstest::tagIds(chosen)); };
  });
  ASSERT_TRUE(ui::tap(*screen->confirmBtn()));  // nothing chosen yet
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->title, "请选择分组");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  for (long row : {1, 0, 2, 0, 0}) ASSERT_TRUE(tick(*screen, row));  // ticking and unticking 7 keeps its place last
  // Traced by row: 1 gives 12; 0 gives 12,7; 2 gives 12,7,30; 0 again takes 7 out, leaving 12,30;
  // the last 0 adds it at the end. The ids follow the order of ticking, not of the rows.
  EXPECT_EQ(screen->formatGroupIDs(), "12,30,7");
  // Counted after the group list was loaded, so that request does not blur the comparison.
  const auto sentBefore = http->requests().size();
  ASSERT_TRUE(ui::tap(*screen->confirmBtn()));
  mztest::settle();
  EXPECT_EQ(http->requests().size(), sentBefore);
  EXPECT_EQ(finished, (std::vector<std::vector<std::int64_t>>{{12, 30, 7}}));
  EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(GroupSetting, BatchKeepsSystemGroupsAndTellsEachItemsNewGroups) {
  // In batch use the system group is listed as well, so both groups have a row and group 2 can be
  // ticked.
  http->on("GET", tags()).json(goodstest::tagsReply({group(2, "热销", 2), group(10, "鞋")}));
  http->on("POST", path("mzv.items.update/1.0.0/tag")).once().json(ok(false));
  http->on("POST", path("mzv.items.update/1.0.0/tag")).json(ok());
  std::vector<std::pair<std::int32_t, std::vector<std::int64_t>>> told;
  // Declared after `told`, so it is destroyed first, while the vector the listener refers to still
  // exists.
  platform::Subscriptions listening;
  listening.add(MZProductDataManager::sharedInstance().observeItemChanged([&](const MZProductDataManager::ItemChange& change) {
    // A failing ASSERT leaves this lambda and not the test, so the change would then be missing
    // from `told`.
    ASSERT_EQ(change.kind, MZProductDataManager::ItemChange::Kind::Edited);
    ASSERT_TRUE(change.item && change.item->item_tags);
    EXPECT_FALSE(change.item->checked) << "a list row shows the item unticked";
    told.emplace_back(change.item->num_iid, goodstest::tagIds(*change.item->item_tags));
  }));
  auto screen = openBatch({9, 4});
  screen->finishBlock = [this](const std::vector<MZTagModel>& chosen) { finished.push_back(goodstest::tagIds(chosen)); };
  EXPECT_EQ(screen->title(), "修改分组");
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
  EXPECT_EQ(screen->groupList().size(), 2u);
  ASSERT_TRUE(tick(*screen, 0));
  ASSERT_TRUE(ui::tap(*screen->confirmBtn()));
  mztest::settle();
  EXPECT_EQ(toasts, std::vector<std::string>{"修改失败"});
  // A refusal changes nothing outside the screen: no item is reported and finishBlock does not
  // run.
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(finished.empty());
  // Nothing is ticked again before this tap; the choice is still there after the refusal.
  ASSERT_TRUE(ui::tap(*screen->confirmBtn()));
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("num_iids"), "9,4");
  EXPECT_EQ(http->requests().back().parameters().at("tag_ids"), "2");
  // One report for each item, in the order the items were given, carrying the groups just chosen.
  EXPECT_EQ(told, (std::vector<std::pair<std::int32_t, std::vector<std::int64_t>>>{{9, {2}}, {4, {2}}}));
  EXPECT_EQ(finished, (std::vector<std::vector<std::int64_t>>{{2}}));
  // The batch screen has popped itself and the root is left.
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(GroupSetting, AddingAGroupShowsItUntickedOnReturn) {
  // The first load knows one group; loads after it include the added one.
  http->on("GET", tags()).once().json(goodstest::tagsReply({group(10, "鞋")}));
  http->on("GET", tags()).json(goodstest::tagsReply({group(10, "鞋"), group(11, "秋装")}));
  // Adding fails once and then works, so the form is saved twice with the same text.
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/add")).once().fail(7);
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/add")).json({{"response", {{"tag", platform::toJson(group(11, "秋装"))}}}});
  auto screen = openModal([](MZTagSettingController& s) { s.productTagType = 1; });
  // Ticked before the form opens, to show that the reload on return keeps the choice.
  ASSERT_TRUE(tick(*screen, 0));
  auto add = screen->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->title(), "添加");
  ASSERT_TRUE(ui::tap(*add));
  mztest::settle();
  auto form = std::dynamic_pointer_cast<MZManageGroupViewController>(modal->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->title(), "添加分组");

  const auto sentBefore = http->requests().size();
  ASSERT_TRUE(ui::tap(*form->saveBtn()));  // an empty name is refused before sending
  mztest::settle();
  EXPECT_EQ(http->requests().size(), sentBefore);
  EXPECT_EQ(toasts, std::vector<std::string>{"服务器请求错误"});
  ASSERT_TRUE(ui::type(*form->groupNameTF(), "秋装"));
  ASSERT_TRUE(ui::tap(*form->saveBtn()));
  mztest::settle();
  EXPECT_EQ(modal->topViewController(), form);  // a failure keeps the typed name for another try
  EXPECT_EQ(form->groupNameTF()->text(), "秋装");
  // The mask is gone after the failure, so it does not stay in the way of the next tap.
  EXPECT_FALSE(form->maskView());
  ASSERT_TRUE(ui::tap(*form->saveBtn()));
  mztest::settle();
  // The last request is the reload of the list after the form closed, so the one that added the
  // group is second to last.
  EXPECT_EQ(http->requests()[http->requests().size() - 2].parameters().at("name"), "秋装");
  EXPECT_EQ(modal->topViewController(), screen);
  EXPECT_EQ(goodstest::tagIds(screen->groupList()), (std::vector<std::int64_t>{10, 11}));
  EXPECT_EQ(mark(*screen, 0), "list_edit_selected");
  EXPECT_EQ(mark(*screen, 1), "list_edit_unselect");
}

TEST_F(GroupSetting, WithoutGroupRightsThereIsNoAdding) {
  mztest::storeLevel(2);  // customer service
  http->on("GET", tags()).json(goodstest::tagsReply({group(10, "鞋")}));
  auto screen = openModal([](MZTagSettingController& s) { s.productTagType = 1; });
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
  // There is no button to tap, so the action is called directly: it has to refuse by itself too.
  screen->manageGroup();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "请联系高级管理员进行操作");
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  // The refusal leaves the list on top, with no form pushed.
  EXPECT_EQ(modal->topViewController(), screen);
}

TEST_F(GroupSetting, LeavingTheAddFormAsksOnlyWhenTheNameChanged) {
  http->on("GET", tags()).json(goodstest::tagsReply({}));
  auto screen = openModal([](MZTagSettingController& s) { s.productTagType = 1; });
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  auto form = std::dynamic_pointer_cast<MZManageGroupViewController>(modal->topViewController());
  ASSERT_TRUE(form);
  // Nothing was typed, so the form leaves at once without asking.
  form->backToLastVC();
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_EQ(modal->topViewController(), screen);

  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  // Opening again gives another form, so the pointer is fetched anew.
  form = std::dynamic_pointer_cast<MZManageGroupViewController>(modal->topViewController());
  ASSERT_TRUE(ui::type(*form->groupNameTF(), "x"));
  form->backToLastVC();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->title, "提示");
  EXPECT_EQ(ui::visibleAlert()->message, "您的修改还未保存，返回后将会丢失");
  // Cancel closes the question but keeps the form, and leaving once more asks again because the
  // name still differs.
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  EXPECT_EQ(modal->topViewController(), form);
  form->backToLastVC();
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  mztest::settle();
  EXPECT_EQ(modal->topViewController(), screen);
}

}  // namespace
