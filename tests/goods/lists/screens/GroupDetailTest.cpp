/*
 * Tests the detail screen of one group, where it is renamed, counted and deleted. The screen sits
 * on a navigation stack above an empty root, so that leaving it or its name editor can be seen
 * from what is on top. Its three blocks write into one list of strings, which lets a test check
 * both what was reported and in which order. The count is read again on each appearance, and the
 * tests cause one by calling viewWillAppear and settling.
 */
#include <gtest/gtest.h>

#include "goods/lists/screens/MZEditGroupInfoViewController.h"
#include "platform/ui/NavigationController.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using nlohmann::json;
using platform::IndexPath;
namespace ui = mztest::ui;

// Only the total matters to the screen, so the reply can carry an empty item list even for a count
// above 0.
json count(int n) { return {{"response", {{"total_results", n}, {"items", json::array()}}}}; }

class GroupDetail : public goodstest::GoodsScreenTest {
 protected:
  // A system group turns all three flags round together. The count handed in is the one a first
  // reply is compared with, which decides whether the count block is called.
  void open(bool systemGroup, std::int64_t shownCount = 2) {
    screen = MZEditGroupInfoViewController::make(
        100, "A", shownCount, systemGroup, systemGroup, !systemGroup, [this](const std::string& n) { heard.push_back("name " + n); },
        [this](std::int64_t n) { heard.push_back("count " + std::to_string(n)); }, [this] { heard.push_back("deleted"); });
    navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window = ui::showInWindow(navigation);
    navigation->pushViewController(screen, false);
    mztest::settle();
  }
  // Asks the screen for a fresh cell, so the text is what the row would show now and not what an
  // earlier cell still holds.
  std::string detail(long section) {
    return screen->cellForRow(*screen->tableView(), IndexPath::forRow(0, section))->detailTextLabel()->text();
  }
  // Null when another kind of screen is on top, so this also tells whether the editor is open.
  std::shared_ptr<MZBaseSettingModifyController> editor() {
    return std::dynamic_pointer_cast<MZBaseSettingModifyController>(navigation->topViewController());
  }

  std::shared_ptr<MZEditGroupInfoViewController> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;
  std::vector<std::string> heard;
};

TEST_F(GroupDetail, ReadsTheCountOnEveryAppearance) {
  http->on("POST", path("mzv.items/1.0.0/get")).once().json(count(2));
  http->on("POST", path("mzv.items/1.0.0/get")).once().json(count(5));
  http->on("POST", path("mzv.items/1.0.0/get")).fail(7);
  open(false);
  // One item per page is enough, as the reading is only after the total.
  EXPECT_EQ(http->requests()[0].parameters().at("page_size"), "1");
  EXPECT_EQ(detail(0), "A");
  EXPECT_EQ(detail(1), "2 件");
  EXPECT_TRUE(heard.empty());  // the same number: no change block
  screen->viewWillAppear(false);
  mztest::settle();
  EXPECT_EQ(detail(1), "5 件");
  EXPECT_EQ(heard, std::vector<std::string>{"count 5"});
  screen->viewWillAppear(false);
  mztest::settle();
  // A failed read keeps the last known count of 5 and reports itself by the toast.
  EXPECT_EQ(detail(1), "5 件");
  EXPECT_EQ(toasts, std::vector<std::string>{"服务器请求错误"});
}

// The first save is refused: the toast appears, the stored name stays A and the editor remains.
// The second is accepted, and only then do the row, the name block and the stack change.
TEST_F(GroupDetail, RenameKeepsTheStoredNameUntilTheServerTakesTheNew) {
  http->on("POST", path("mzv.items/1.0.0/get")).json(count(2));
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/update")).once().json({{"response", {{"is_success", false}}}});
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/update")).json({{"response", {{"is_success", true}}}});
  open(false);
  ASSERT_TRUE(ui::selectRow(*screen->tableView(), IndexPath::forRow(0, 0)));
  ASSERT_TRUE(editor());
  editor()->textField()->setText("秋装");
  editor()->saveBtnClick();
  mztest::settle();
  EXPECT_EQ(toasts, std::vector<std::string>{"更新分组名失败"});
  EXPECT_EQ(screen->groupName(), "A");
  ASSERT_TRUE(editor());  // stays open for another try
  editor()->backBtnClick();  // the typed text differs from the stored name: asks
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "您的修改还未保存，返回后将会丢失");
  ASSERT_TRUE(ui::pressAlertButton("继续"));
  ASSERT_TRUE(editor());

  // The text typed before is still in the field after the alert, so saving again sends it without
  // typing.
  editor()->saveBtnClick();
  mztest::settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(detail(0), "秋装");
  EXPECT_EQ(heard, std::vector<std::string>{"name 秋装"});
  EXPECT_EQ(http->requests().back().parameters().at("tag_id"), "100");
}

// The field still holds the stored name, so there is nothing to lose and the editor closes without
// an alert.
TEST_F(GroupDetail, LeavingTheEditorUnchangedAsksNothing) {
  http->on("POST", path("mzv.items/1.0.0/get")).json(count(2));
  open(false);
  ASSERT_TRUE(ui::selectRow(*screen->tableView(), IndexPath::forRow(0, 0)));
  editor()->backBtnClick();
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(GroupDetail, SystemGroupIsLocked) {
  http->on("POST", path("mzv.items/1.0.0/get")).json(count(2));
  open(true);
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
  auto cell = screen->cellForRow(*screen->tableView(), IndexPath::forRow(0, 0));
  EXPECT_EQ(cell->accessoryType(), platform::CellAccessory::None);
  // Whether the tap is taken does not matter here, so its result is not checked. What counts is
  // that no editor is pushed.
  ui::selectRow(*screen->tableView(), IndexPath::forRow(0, 0));
  EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(GroupDetail, DeleteAsksWithTheCountAndPops) {
  // The first appearance reads 0 and later ones 3, so both wordings of the alert are seen: the
  // plain question for an empty group and the one naming the number of goods.
  http->on("POST", path("mzv.items/1.0.0/get")).once().json(count(0));
  http->on("POST", path("mzv.items/1.0.0/get")).json(count(3));
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/delete")).once().fail(7);
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/delete")).json({{"response", {{"is_success", true}}}});
  open(false);
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  EXPECT_EQ(ui::visibleAlert()->title, "是否确认删除分组");
  // Cancelling sends no deletion, so the failing reply is still waiting for the first real
  // attempt.
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  screen->viewWillAppear(false);
  mztest::settle();
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  EXPECT_EQ(ui::visibleAlert()->title, "该分组下有 3 件商品，你确定删除吗");
  ASSERT_TRUE(ui::pressAlertButton("删除分组"));
  mztest::settle();
  EXPECT_EQ(toasts, std::vector<std::string>{"分组删除失败"});
  // After a failed deletion the screen stays and the item can be tapped again, which asks anew
  // with the same count.
  EXPECT_EQ(navigation->topViewController(), screen);

  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->title, "该分组下有 3 件商品，你确定删除吗");
  ASSERT_TRUE(ui::pressAlertButton("删除分组"));
  mztest::settle();
  // The screen was opened with 2, so 0 and then 3 are both changes. The failed deletion leaves no
  // entry, and the block is called only for the one that worked.
  EXPECT_EQ(heard, (std::vector<std::string>{"count 0", "count 3", "deleted"}));
  EXPECT_NE(navigation->topViewController(), screen);
}

}  // namespace
