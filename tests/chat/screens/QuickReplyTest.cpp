// The quick-reply list (choose and manage modes, search, swipe edit and delete, the limit, the
// placeholder) and its editor, against the scripted chat back end and the local copy.
#include <gtest/gtest.h>

#include <algorithm>

#include "chat/MZQuickReplyService.h"
#include "chat/screens/MZQuickReplyViewController.h"
#include "chat/screens/MZReplyInfoViewController.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using nlohmann::json;
namespace ui = mztest::ui;

json reply(std::int64_t id, const std::string& content, std::int64_t created) {
  return {{"id", id}, {"content", content}, {"created_time", created}, {"updated_time", created}, {"team_id", 7}};
}
json ok(json data) { return {{"code", 0}, {"msg", "success"}, {"data", std::move(data)}}; }

class QuickReplyTest : public inboxtest::InboxTest {
 protected:
  static constexpr const char* kPath = "/mobile/api/quick_reply";

  std::shared_ptr<MZQuickReplyViewController> openList(bool choose) {
    auto list = std::make_shared<MZQuickReplyViewController>();
    // Choose mode is set before the push, so the screen loads already knowing its mode. The
    // callback writes to the fixture's chosen list, which lets a test read the text after the
    // screen has closed.
    if (choose) list->setChooseMode([this](const std::string& text) { chosen.push_back(text); });
    push(list);
    settle();
    return list;
  }
  // The local copy as an earlier load left it.
  static void keepLocally(int count) {
    json replies = json::array();
    // Ids count down, and id and time are the same number: a count of 3 writes 回复3, 回复2, 回复1, so
    // the copy is already newest first.
    for (int i = count; i >= 1; --i) replies.push_back(reply(i, "回复" + std::to_string(i), i));
    MZQuickReplyService::writeArrayToLocal(replies, true);
  }
  static std::vector<std::string> contents(const QuickReplyViewModel& model) {
    std::vector<std::string> out;
    for (const auto& r : model.replysArray) out.push_back(r.content);
    return out;
  }
  static bool placeholderShown(const std::shared_ptr<platform::ViewController>& screen) {
    return ui::findByText(screen->view(), std::string(MZQuickReplyViewController::kEmptyPrefix) + MZQuickReplyViewController::kEmptySubject) !=
           nullptr;
  }
  // The search bar starts above the first row: a person pulls the list down to it.
  static void revealSearchBar(MZQuickReplyViewController& list) {
    auto table = list.replysTableView.lock();
    // The drag is the top inset with its sign turned: an inset of -44 would give a drag of 44
    // points downwards, just enough to bring the bar into view.
    table->drag({0, -table->contentInset().top});
    settle();
  }
  std::vector<std::string> chosen;
};

TEST_F(QuickReplyTest, AFailedFirstLoadShowsItsMessageAndNoPlaceholder) {
  struct Case {
    const char* name;
    std::function<void()> script;
    const char* toast;
  };
  // Both answers are scripted with once, so a case uses up its own and leaves none for the next. A
  // transport failure shows a fixed message, while a refusal shows the msg the server sent.
  for (const auto& c : std::vector<Case>{
           {"no network", [this] { http->on("GET", kPath).once().fail(platform::Error::kCannotConnect); }, "服务器请求错误"},
           {"the server's refusal", [this] { http->on("GET", kPath).once().json({{"code", 1001}, {"msg", "店铺已关闭"}}); }, "店铺已关闭"},
       }) {
    SCOPED_TRACE(c.name);
    c.script();
    // The toasts belong to the class and not to one screen, so those of the case before are
    // cleared before the list loads.
    chattest::ChatTest::toasts.clear();
    auto list = openList(false);
    EXPECT_EQ(list->title(), MZQuickReplyViewController::kManageTitle);
    EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{c.toast}));
    EXPECT_FALSE(placeholderShown(list)) << "the placeholder waits for a load that succeeds";
    EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    nav->popViewController(false);
    settle();
  }
}

TEST_F(QuickReplyTest, ChooseModeHandsTheReplyToTheChatAndManageModeDoesNot) {
  http->on("GET", kPath).once().json(ok({reply(2, "稍等", 200), reply(1, "您好", 100)}));
  auto list = openList(true);
  EXPECT_EQ(list->title(), MZQuickReplyViewController::kChooseTitle);
  EXPECT_EQ(contents(*list->viewModel), (std::vector<std::string>{"稍等", "您好"})) << "newest first";
  auto table = list->replysTableView.lock();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->tableHeaderView(), list->searchBar.lock());
  ASSERT_TRUE(ui::selectRow(*table, {0, 1}));
  settle();
  EXPECT_EQ(chosen, (std::vector<std::string>{"您好"}));
  EXPECT_NE(top(), list) << "the list closed";

  // Manage mode reads the copy the first load left and a tap does nothing.
  http->on("GET", kPath).once().json(ok(json::array()));
  // The server now answers with an empty list, so the row tapped next can come from the local copy
  // alone. The chosen list keeps its single entry from choose mode.
  auto manage = openList(false);
  ASSERT_TRUE(ui::selectRow(*manage->replysTableView.lock(), {0, 0}));
  settle();
  EXPECT_EQ(top(), manage);
  EXPECT_EQ(chosen.size(), 1u);
}

// Under the translucent bar: the list opens on its newest reply just below the bar, the search
// bar tucked away above it; the editor's text box starts below the bar too.
TEST_F(QuickReplyTest, TheListAndTheEditorShowBelowTheBar) {
  keepLocally(3);
  http->on("GET", kPath).once().json(ok(json::array()));
  auto list = openList(false);
  // Positions are compared in window coordinates, since the bar, the cell and the search bar sit
  // in different parents; half a point of slack absorbs rounding.
  const double barBottom = ui::windowBottom(*nav->navigationBar());
  auto table = list->replysTableView.lock();
  ASSERT_TRUE(table);
  auto first = table->cellForRow({0, 0});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->textLabel()->text(), "回复3");
  EXPECT_NEAR(ui::windowTop(*first), barBottom, 0.5) << "the newest reply shows right below the bar";
  EXPECT_LE(ui::windowBottom(*list->searchBar.lock()), barBottom + 0.5) << "the search bar starts hidden";

  // Back from the editor, the list stays where it was.
  table->setContentOffset({0, 30});
  // The offset of 30 is set by hand before the editor is pushed, so finding it again afterwards
  // shows that neither the push nor the return moved the list.
  list->addAction();
  settle();
  auto editor = std::dynamic_pointer_cast<MZReplyInfoViewController>(top());
  ASSERT_TRUE(editor);
  EXPECT_GE(ui::windowTop(*editor->contentTxt.lock()), barBottom) << "nothing typed lies under the bar";
  nav->popViewController(false);
  settle();
  EXPECT_EQ(table->contentOffset().y, 30);
}

TEST_F(QuickReplyTest, AddingStopsAtFiftyRepliesOfTheLocalCopy) {
  // The counts lie on both sides of the limit: 49 still opens the editor, 50 is refused, and 51
  // shows that a copy already past the limit is refused as well. The empty server answer does not
  // matter, because the local copy is what is counted.
  for (int count : {49, 50, 51}) {
    SCOPED_TRACE(count);
    keepLocally(count);
    http->on("GET", kPath).once().json(ok(json::array()));
    auto list = openList(false);
    list->addAction();
    settle();
    if (count < 50) {
      auto editor = std::dynamic_pointer_cast<MZReplyInfoViewController>(top());
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->title(), MZReplyInfoViewController::kAddTitle);
      nav->popViewController(false);
    } else {
      auto alert = ui::visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message, MZQuickReplyViewController::kLimitText);
      EXPECT_EQ(alert->buttons, (std::vector<std::string>{"知道了"}));
      ui::pressAlertButton("知道了");
      EXPECT_EQ(top(), list);
    }
    nav->popViewController(false);
    settle();
  }
}

TEST_F(QuickReplyTest, SearchFindsExactSubstringsOnly) {
  QuickReplyViewModel model;
  for (const auto& text : {"今天发货Today", "明天", "发货了"}) {
    QuickReplyModel r;
    r.content = text;
    model.replysArray.push_back(r);
  }
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  // One model serves for the four searches, so a search must replace the earlier results: "today"
  // follows two searches that found something and must leave none. It fails on the capital T, 天发
  // matches in the middle of a text, and empty text finds nothing rather than everything.
  for (const auto& c : std::vector<Case>{{"发货", {"今天发货Today", "发货了"}}, {"天发", {"今天发货Today"}}, {"today", {}}, {"", {}}}) {
    model.filterForSearchText(c.text);
    std::vector<std::string> found;
    for (const auto& r : model.searchResultArray) found.push_back(r.content);
    EXPECT_EQ(found, c.found) << c.text;
  }
}

TEST_F(QuickReplyTest, TypingInTheSearchBarListsTheMatchesAndADeleteThereLeavesBothLists) {
  http->on("GET", kPath).once().json(ok({reply(3, "今天发货", 300), reply(2, "明天", 200), reply(1, "已发货了", 100)}));
  auto list = openList(false);
  revealSearchBar(*list);
  auto bar = list->searchBar.lock();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(ui::type(*bar->textField(), "发货"));
  settle();
  auto results = list->viewModel->searchTable.lock();
  ASSERT_TRUE(results);
  ASSERT_EQ(results->numberOfRows(0), 2);
  EXPECT_TRUE(ui::findByTag(ui::keyWindow(), QuickReplyViewModel::kTopBarTag)) << "the white bar over the status bar";

  // Row 1 of the results is reply 1, while row 1 of the full list is reply 2. Scripting DELETE for
  // /1 checks that the id comes from the results; an index into the full list would ask for /2.
  http->on("DELETE", std::string(kPath) + "/1").once().json(ok(json::array()));
  ASSERT_TRUE(results->tapSwipeAction({0, 1}, "删除"));
  settle();
  EXPECT_EQ(results->numberOfRows(0), 1);
  EXPECT_EQ(contents(*list->viewModel), (std::vector<std::string>{"今天发货", "明天"}));

  // The test leaves the search in two steps: the field gives up the focus, then the display
  // controller is made inactive. After that the matches and the white bar must be gone and the
  // main list must show the deletion.
  bar->textField()->resignFirstResponder();
  list->searchDisplayController()->setActive(false);
  settle();
  EXPECT_TRUE(list->viewModel->searchResultArray.empty());
  EXPECT_FALSE(ui::findByTag(ui::keyWindow(), QuickReplyViewModel::kTopBarTag));
  EXPECT_EQ(list->replysTableView.lock()->numberOfRows(0), 2);
}

TEST_F(QuickReplyTest, EachListMakesItsOwnCellsAndReusesThem) {
  http->on("GET", kPath).once().json(ok({reply(3, "今天发货", 300), reply(2, "明天", 200), reply(1, "已发货了", 100)}));
  // The capture starts before the list is opened, so that a complaint about an unregistered cell
  // during the first layout is in the log read at the end.
  mztest::LogCapture log;
  auto list = openList(false);
  auto replies = list->replysTableView.lock();
  ASSERT_TRUE(replies);
  replies->layoutIfNeeded();
  revealSearchBar(*list);
  auto bar = list->searchBar.lock();
  ASSERT_TRUE(ui::type(*bar->textField(), "发货"));
  settle();
  auto results = list->viewModel->searchTable.lock();
  ASSERT_TRUE(results);
  results->layoutIfNeeded();
  struct Case {
    const char* name;
    std::shared_ptr<platform::TableView> table;
    const char* identifier;
    std::size_t rows;
  };
  for (const auto& c : {Case{"the main list", replies, QuickReplyViewModel::kReplyCell, 3},
                        Case{"the search results", results, QuickReplyViewModel::kSearchCell, 2}}) {
    SCOPED_TRACE(c.name);
    const auto cells = c.table->visibleCells();
    ASSERT_EQ(cells.size(), c.rows);
    for (const auto& cell : cells) EXPECT_EQ(cell->reuseIdentifier(), c.identifier);
    c.table->reloadData();
    c.table->layoutIfNeeded();
    auto again = c.table->visibleCells();
    // A reload may hand a cell to a different row, so the cells are sorted by pointer before they
    // are compared. A newly made cell would show up as an unknown pointer.
    std::sort(again.begin(), again.end());
    auto before = cells;
    std::sort(before.begin(), before.end());
    EXPECT_EQ(again, before) << "a reload reuses the cells";
  }
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("no cell registered"), std::string::npos) << line;
}

TEST_F(QuickReplyTest, SwipeDeleteRemovesTheRowOrShowsWhyNot) {
  http->on("GET", kPath).once().json(ok({reply(2, "稍等", 200), reply(1, "您好", 100)}));
  auto list = openList(false);
  auto table = list->replysTableView.lock();
  std::vector<std::string> titles;
  for (const auto& action : table->swipeActions({0, 0})) titles.push_back(action.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"编辑", "删除"}));

  // Refused: the row stays and the merchant is told.
  http->on("DELETE", std::string(kPath) + "/2").once().json({{"code", 1002}, {"msg", "回复不存在"}});
  ASSERT_TRUE(table->tapSwipeAction({0, 0}, "删除"));
  settle();
  EXPECT_EQ(table->numberOfRows(0), 2);
  EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"回复不存在"}));

  // Both deletes are scripted up front. Once reply 2 is gone, reply 1 moves up to row 0, so the
  // same tap on row 0 asks for /1 the second time.
  http->on("DELETE", std::string(kPath) + "/2").once().json(ok(json::array()));
  http->on("DELETE", std::string(kPath) + "/1").once().json(ok(json::array()));
  ASSERT_TRUE(table->tapSwipeAction({0, 0}, "删除"));
  settle();
  EXPECT_EQ(contents(*list->viewModel), (std::vector<std::string>{"您好"}));
  EXPECT_EQ(table->numberOfRows(0), 1);
  EXPECT_TRUE(table->tableHeaderView());
  // The last reply gone: the placeholder shows and the search bar leaves.
  ASSERT_TRUE(table->tapSwipeAction({0, 0}, "删除"));
  settle();
  EXPECT_EQ(table->numberOfRows(0), 0);
  EXPECT_FALSE(table->tableHeaderView());
  EXPECT_TRUE(placeholderShown(list));
}

TEST_F(QuickReplyTest, TheEditorChangesTheListOnlyAfterTheServerTookTheText) {
  http->on("GET", kPath).once().json(ok({reply(1, "您好", 100)}));
  auto list = openList(false);
  auto table = list->replysTableView.lock();
  ASSERT_TRUE(table->tapSwipeAction({0, 0}, "编辑"));
  settle();
  auto editor = std::dynamic_pointer_cast<MZReplyInfoViewController>(top());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->title(), MZReplyInfoViewController::kEditTitle);
  auto text = editor->contentTxt.lock();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "您好");

  // Unchanged: closes without a request.
  const auto before = http->requests().size();
  // No answer is scripted for this save, and the request count is compared before and after, so a
  // needless PUT would be seen.
  editor->saveAction();
  settle();
  EXPECT_EQ(http->requests().size(), before);
  EXPECT_EQ(top(), list);

  ASSERT_TRUE(table->tapSwipeAction({0, 0}, "编辑"));
  settle();
  // The first editor was closed, so both the editor and its text box are fetched again; the old
  // pointers belong to a screen that is no longer on the stack.
  editor = std::dynamic_pointer_cast<MZReplyInfoViewController>(top());
  text = editor->contentTxt.lock();
  // Empty text is refused at once.
  text->setText("");
  editor->saveAction();
  // The alert is checked without settling first, so it has to appear within saveAction itself.
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, MZReplyInfoViewController::kEmptyText);
  ui::pressAlertButton("知道了");

  // A failed save leaves the list's reply as it was and keeps the editor open.
  text->setText("您好,在的");
  http->on("PUT", std::string(kPath) + "/1").once().fail(platform::Error::kTimedOut);
  editor->saveAction();
  settle();
  EXPECT_EQ(top(), editor);
  EXPECT_EQ(contents(*list->viewModel), (std::vector<std::string>{"您好"}));
  // The editor's reply must keep the old text. Had it taken the new one, the next save would look
  // unchanged and close without a request, as in the first step, and the server would not get the
  // text.
  EXPECT_EQ(editor->quickReply->content, "您好");
  EXPECT_TRUE(editor->saveItem->isEnabled());

  // So the same text saved again is sent again, and then shows in the list.
  http->on("PUT", std::string(kPath) + "/1").once().json(ok({reply(1, "您好,在的", 100)}));
  // Messages from the steps before are cleared, so that the comparison below sees the success
  // message alone.
  chattest::ChatTest::toasts.clear();
  editor->saveAction();
  settle();
  EXPECT_EQ(http->requests().back().form.at("content"), "您好,在的");
  EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"更新快捷回复成功"}));
  EXPECT_EQ(top(), list);
  EXPECT_EQ(contents(*list->viewModel), (std::vector<std::string>{"您好,在的"}));
}

TEST_F(QuickReplyTest, TextOfSpacesIsAddedAsTyped) {
  http->on("GET", kPath).once().json(ok({reply(1, "您好", 100)}));
  auto list = openList(false);
  list->addAction();
  settle();
  auto editor = std::dynamic_pointer_cast<MZReplyInfoViewController>(top());
  ASSERT_TRUE(editor);
  // Three spaces are not empty text: the check for emptiness does not trim, so the save goes out
  // and the spaces reach the server unchanged.
  editor->contentTxt.lock()->setText("   ");
  // The answer is an array with the new reply, whose time 300 is later than the 100 of the one
  // listed; it is expected at the top.
  http->on("POST", kPath).once().json(ok({reply(2, "   ", 300)}));
  editor->saveAction();
  settle();
  EXPECT_EQ(http->requests().back().form.at("content"), "   ");
  EXPECT_EQ(top(), list);
  EXPECT_EQ(contents(*list->viewModel), (std::vector<std::string>{"   ", "您好"}));
}

}  // namespace
