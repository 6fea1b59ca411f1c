/*
 * Exercises the pull-down in which a group is chosen, renamed or deleted, and the page functions
 * that split, order and merge its groups. A test queues replies, calls open() with a list and the
 * cache flag, then acts through rows, swipes and alert buttons. Results are read from the rows,
 * the requests, the toasts and what Host heard. With the flag on, opening asks for the first page;
 * with it off, the list handed in is shown without a request. Page replies are served in the order
 * of the stubPage() calls, so that order is part of a test.
 */
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "goods/lists/screens/MZProductTagController.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

using goodstest::group;
using goodstest::tagIds;
using goodstest::tagsReply;
using platform::IndexPath;
namespace ui = mztest::ui;

// Writes the callbacks down as words in the order they come, so one comparison proves which came,
// in what order, and that no other did. The name is read at the time of the call, so a rename is
// heard with the new name.
struct Host : ChooseTagProtocol {
  std::vector<std::string> heard;
  void didChooseTag(const MZTagModel& t) override { heard.push_back("choose " + t.name); }
  void didEditTag(const MZTagModel& t) override { heard.push_back("edit " + t.name); }
  void didDeleteTag(const MZTagModel& t) override { heard.push_back("delete " + t.name); }
  void cancelChoise() override { heard.push_back("cancel"); }
};

// The third argument is the type: 2 and 3 mark the two system groups that head the list. kA and kB
// leave it at the default and count as custom groups.
const MZTagModel kLatest = group(1, "最新商品", 2);
const MZTagModel kHidden = group(2, "列表中隐藏", 3);
const MZTagModel kA = group(100, "A");
const MZTagModel kB = group(101, "B");

class GroupPullDown : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    screen = std::make_shared<platform::ViewController>();
    window = ui::showInWindow(screen);
  }

  // Opens the pull-down over the screen with `tags` handed in.
  void open(std::vector<MZTagModel> tags, bool useCache) {
    pullDown = MZProductTagController::make(host);
    *pullDown->tagArray = std::move(tags);
    // The list and the flag are set before view() is asked for, because the load that opening sets
    // off depends on them.
    pullDown->bUseCacheData = useCache;
    screen->view()->addSubview(pullDown->view());
    mztest::settle();
  }
  void stubPage(const std::vector<MZTagModel>& tags) {
    // One call answers one request; a test that expects two requests calls this twice.
    http->on("POST", path("mzv.itemcategories.tags/1.0.0/getpage")).once().json(tagsReply(tags));
  }
  std::vector<std::string> rowTexts() {
    std::vector<std::string> out;
    auto& table = *pullDown->tagsTableView;
    for (long r = 0; r < table.numberOfRows(0); ++r) {
      // A row may lie outside the visible part, so it is scrolled in and laid out before its cell
      // is read. A row with two texts becomes one string, such as "*列表中隐藏|此类商品将在商品列表中隐藏".
      table.scrollToRow(IndexPath::forRow(r, 0), platform::TableScrollPosition::None);
      table.layoutIfNeeded();
      auto texts = ui::visibleTexts(table.cellForRow(IndexPath::forRow(r, 0)));
      std::string line;
      for (const auto& t : texts) line += (line.empty() ? "" : "|") + t;
      out.push_back(line);
    }
    return out;
  }
  // The last visible alert, or null when there is none. Tests compare the pointer to tell a dialog
  // that stayed open from a new one.
  std::shared_ptr<platform::AlertView> alert() {
    auto alerts = platform::AlertView::visibleAlertViews();
    return alerts.empty() ? nullptr : alerts.back();
  }
  // The row counts the system groups too: with both on top, row 2 is the first custom group.
  bool swipe(long row, const std::string& button) {
    return pullDown->tagsTableView->tapSwipeAction(IndexPath::forRow(row, 0), button);
  }

  // One host serves every open() of a test, so a test that opens twice finds the calls of both in
  // one list.
  std::shared_ptr<Host> host = std::make_shared<Host>();
  std::shared_ptr<platform::ViewController> screen;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<MZProductTagController> pullDown;
};

TEST(GroupPages, OrderAndDeduplicate) {
  // Latest comes first, hidden second, then the custom groups as they arrived: 100 before 101. The
  // group of type 4 is dropped.
  const auto split = MZTagPullDownPages::split({kA, group(3, "其他", 4), kHidden, kB, kLatest});
  EXPECT_EQ(tagIds(MZTagPullDownPages::arranged(split)), (std::vector<std::int64_t>{1, 2, 100, 101}));
  // The prompt is not in the input; split() puts it on the hidden group.
  EXPECT_EQ(split.hidden->prompt, MZTagModel::kHiddenInListPrompt);

  // Hidden is found first, then id 7 is taken as latest because its type is 2. With both found,
  // kLatest behind them no longer replaces 7. The second argument supplies the custom groups that
  // follow.
  const auto oldest = MZTagPullDownPages::fromOldestFirst({kHidden, group(7, "最新", 2), kLatest}, {kB});
  EXPECT_EQ(tagIds(MZTagPullDownPages::arranged(oldest)), (std::vector<std::int64_t>{7, 2, 101}));  // stops at both

  // Of the new page, kA is a repeat and "sys" is a system group, so both are left out. Id 1 with
  // type 0 stays although id 1 is there already, so the id alone does not make a repeat.
  const auto more = MZTagPullDownPages::appendPage({kLatest, kA}, {kA, group(1, "x", 0), kB, group(9, "sys", 2)});
  EXPECT_EQ(tagIds(more), (std::vector<std::int64_t>{1, 100, 1, 101}));  // a custom group with a system id is new
  EXPECT_FALSE(MZTagPullDownPages::hasMore(18));
  EXPECT_TRUE(MZTagPullDownPages::hasMore(19));
}

TEST_F(GroupPullDown, FirstPageOrdersTheGroupsAndFillsTheCache) {
  stubPage({kA, group(3, "其他", 4), kHidden, kLatest, kB});
  open({}, true);
  // The star marks the system groups; the hidden one also carries its prompt as a second text.
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"*最新商品", "*列表中隐藏|此类商品将在商品列表中隐藏", "A", "B"}));
  // The prompt makes the row 16 higher than the usual 44, which is where the extra 16 in the table
  // height below comes from: 44 * 4 + 16 = 192.
  EXPECT_EQ(pullDown->tagsTableView->rectForRow(IndexPath::forRow(1, 0)).height(), 60);
  EXPECT_EQ(pullDown->tagsTableView->rectForRow(IndexPath::forRow(2, 0)).height(), 44);
  ASSERT_TRUE(pullDown->selectedTag);
  // Nothing was tapped; the latest group is the choice to start with.
  EXPECT_EQ(pullDown->selectedTag->id, 1);
  EXPECT_EQ(tagIds(cachedTags()), (std::vector<std::int64_t>{1, 2, 100, 101}));
  // This is the page to ask for next, not the one just read.
  EXPECT_EQ(pullDown->tagsPage(), 2);
  EXPECT_FALSE(goodstest::footerOpen(*pullDown->tagsTableView));
  EXPECT_EQ(pullDown->tagsTableView->frame().height(), 44 * 4 + 16);
}

TEST_F(GroupPullDown, MissingSystemGroupsComeFromTheOldestPage) {
  // The hidden group is missing here, which is what sets off the second request, sorted oldest
  // first.
  stubPage({kB, kLatest, kA});
  stubPage({kLatest, kHidden, group(50, "old")});
  open({}, true);
  const auto sent = http->requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].parameters().at("order_by"), "created:asc");
  // The system groups lead, and 101 before 100 keeps the order of the first page. Group 50 from
  // the oldest page is not added: that page serves to find system groups.
  EXPECT_EQ(tagIds(*pullDown->tagArray), (std::vector<std::int64_t>{1, 2, 101, 100}));
}

TEST_F(GroupPullDown, SameFirstPageKeepsTheListAndMorePagesSkipRepeats) {
  std::vector<MZTagModel> page{kLatest, kHidden};
  // 2 system groups and 17 custom ones with ids 200 to 216 make 19, the smallest page for which
  // hasMore() is true.
  for (int i = 0; i < 17; ++i) page.push_back(group(200 + i, "g" + std::to_string(i)));
  // Arranged the way the pull-down arranges a page, so the loaded page equals the list handed in.
  auto shown = MZTagPullDownPages::arranged(MZTagPullDownPages::split(page));
  stubPage(page);
  // Group 216 ends the first page and comes again here, so one new group is left: 19 + 1 = 20.
  stubPage({group(216, "g16"), group(300, "new")});
  open(shown, true);
  EXPECT_TRUE(cachedTags().empty());  // nothing written: the same list
  ASSERT_TRUE(goodstest::footerOpen(*pullDown->tagsTableView));  // 19 groups
  triggerInfiniteScrollingForPosition(*pullDown->tagsTableView, TrelInfiniteScrollingPositionBottom);
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("page_no"), "2");
  EXPECT_EQ(pullDown->tagArray->size(), 20u);
  EXPECT_EQ(pullDown->tagArray->back().id, 300);
  // The list now holds 20, yet the footer closes: the short page just read decides, not the length
  // of the list.
  EXPECT_FALSE(goodstest::footerOpen(*pullDown->tagsTableView));
}

TEST_F(GroupPullDown, RenameChecksTheNameAndKeepsTheGroup) {
  // The first update is answered but refused, later ones succeed, so one test sees both outcomes.
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/update")).once().json({{"response", {{"is_success", false}}}});
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/update")).json({{"response", {{"is_success", true}}}});
  open({kLatest, kHidden, kA, kB}, false);
  EXPECT_TRUE(http->requests().empty());  // a handed-in list is shown as it is

  ASSERT_TRUE(swipe(3, "修改"));
  auto dialog = alert();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title(), "修改分组名称");
  auto field = dialog->textFieldAtIndex(0);
  EXPECT_EQ(field->text(), "B");
  struct Case {
    const char* typed;
    const char* message;
  };
  // The name is trimmed before it is checked: spaces alone count as empty and "  A " meets the
  // group A. The group's own unchanged name is refused as a duplicate too.
  for (const auto& c : std::vector<Case>{{"   ", "请输入有效的分组名称"}, {"  A ", "您输入的分组已存在，请重新输入"},
                                         {"B", "您输入的分组已存在，请重新输入"}}) {
    SCOPED_TRACE(c.typed);
    field->setText(c.typed);
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    EXPECT_EQ(alert(), dialog);  // still open
    EXPECT_EQ(dialog->message(), c.message);
  }
  field->setText(" 秋装 ");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  EXPECT_EQ(toasts, std::vector<std::string>{"修改商品标签失败"});
  EXPECT_EQ((*pullDown->tagArray)[3].name, "B");  // refused: unchanged

  ASSERT_TRUE(swipe(3, "修改"));
  alert()->textFieldAtIndex(0)->setText("秋装");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("tag_id"), "101");
  EXPECT_EQ(http->requests().back().parameters().at("name"), "秋装");
  EXPECT_EQ((*pullDown->tagArray)[3].name, "秋装");
  EXPECT_EQ(rowTexts()[3], "秋装");
  // One entry in total, so the refused rename told the host nothing.
  EXPECT_EQ(host->heard, std::vector<std::string>{"edit 秋装"});
}

TEST_F(GroupPullDown, DialogsActOnTheirGroupAfterAReload) {
  // B is opened for renaming and A for deleting; then a first-page load moves A and drops B.
  stubPage({kLatest, kHidden, group(102, "C"), kA});
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/delete")).json({{"response", {{"is_success", true}}}});
  // Opened without a load, so the queued page is left for the explicit load below.
  open({kLatest, kHidden, kA, kB}, false);

  ASSERT_TRUE(swipe(3, "修改"));
  auto rename = alert();
  // Loads while the dialog is open. The rows become 1, 2, 102, 100, so row 3, where B was, now
  // holds A; a dialog that remembered the row would rename the wrong group.
  pullDown->tryLoadFirstPageTags();
  mztest::settle();
  rename->textFieldAtIndex(0)->setText("新名字");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(http->requests().size(), 1u);  // the group is gone: nothing renamed

  // The same row number as before, but now it means A, as the message confirms.
  ASSERT_TRUE(swipe(3, "删除"));
  EXPECT_EQ(alert()->message(), "您确定要删除A分组吗？");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("tag_id"), "100");
  EXPECT_EQ(tagIds(*pullDown->tagArray), (std::vector<std::int64_t>{1, 2, 102}));
  EXPECT_EQ(host->heard, std::vector<std::string>{"delete A"});
}

TEST_F(GroupPullDown, DeletingTheChosenGroupFallsBackToLatest) {
  http->on("POST", path("mzv.itemcategories.tag/1.0.0/delete")).json({{"response", {{"is_success", true}}}});
  open({kLatest, kHidden, kA, kB}, false);
  ASSERT_TRUE(ui::selectRow(*pullDown->tagsTableView, IndexPath::forRow(2, 0)));
  EXPECT_EQ(pullDown->selectedTag->id, 100);
  ASSERT_TRUE(swipe(2, "删除"));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  // The choice moves to the latest group without a "choose" call; the host hears of the deletion
  // alone.
  EXPECT_EQ(pullDown->selectedTag->id, 1);
  EXPECT_EQ(host->heard, (std::vector<std::string>{"choose A", "delete A"}));
  // Three rows are left, one of them with the prompt: 148.
  EXPECT_EQ(pullDown->tagsTableView->frame().height(), 44 * 3 + 16);
}

TEST_F(GroupPullDown, SwipingNeedsRightsAndACustomGroup) {
  open({kLatest, kHidden, kA}, false);
  auto& table = *pullDown->tagsTableView;
  EXPECT_TRUE(table.swipeActions(IndexPath::forRow(0, 0)).empty());
  ASSERT_EQ(table.swipeActions(IndexPath::forRow(2, 0)).size(), 2u);
  EXPECT_EQ(table.swipeActions(IndexPath::forRow(2, 0))[0].title, "修改");

  mztest::storeLevel(2);  // customer service
  // A second pull-down replaces the first in the fixture, built after the lower level is stored.
  open({kLatest, kHidden, kA}, false);
  EXPECT_TRUE(pullDown->disabledSwipe());
  EXPECT_TRUE(pullDown->tagsTableView->swipeActions(IndexPath::forRow(2, 0)).empty());
  ASSERT_TRUE(ui::selectRow(*pullDown->tagsTableView, IndexPath::forRow(2, 0)));
  ASSERT_TRUE(ui::tapView(*pullDown->bgView));
  // Choosing and cancelling need no rights; the level takes away the swipe actions alone.
  EXPECT_EQ(host->heard, (std::vector<std::string>{"choose A", "cancel"}));
}

TEST_F(GroupPullDown, NameFieldHoldsFiftyUnitsOfWholeCharacters) {
  open({kLatest, kHidden, kA}, false);
  ASSERT_TRUE(swipe(2, "修改"));
  auto field = alert()->textFieldAtIndex(0);
  const std::string fortyNine(49, 'x');
  field->setText(fortyNine);
  EXPECT_TRUE(field->insertText("y"));
  EXPECT_FALSE(field->insertText("z"));  // would be 51
  // An edit that arrives whole (an input method's) is cut, never inside a character.
  field->setText(fortyNine + "😀");
  // The text was set by code and not typed, so the editing event is sent by hand to start the cut.
  field->sendActions(platform::kEditingChanged);
  EXPECT_EQ(field->text(), fortyNine);
  EXPECT_EQ(platform::utf16Length(field->text()), 49u);
}

TEST_F(GroupPullDown, FailedLoadsToastAndKeepTheList) {
  // Without once() this failure answers whatever page request comes.
  http->on("POST", path("mzv.itemcategories.tags/1.0.0/getpage")).fail(7);
  open({kLatest, kA}, true);
  // A single toast, though the list lacks the hidden group: the failure is reported once.
  EXPECT_EQ(toasts, std::vector<std::string>{"获取数据失败"});
  EXPECT_EQ(tagIds(*pullDown->tagArray), (std::vector<std::int64_t>{1, 100}));
  EXPECT_FALSE(goodstest::footerOpen(*pullDown->tagsTableView));
}

}  // namespace
