// The shop's tag list and tag editor driven as a person would: the list with its counts and its
// placeholder, creating, editing, the change test on save and back, the exact amounts, deleting
// with the member count, read-only customer service and the members row.
#include <gtest/gtest.h>

#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardService.h"
#include "customers/screens/MZCreateTagController.h"
#include "customers/screens/MZCustomerTagController.h"
#include "platform/ui/ActionSheet.h"
#include "ui/MZProgressHUD.h"
#include "tests/customers/screens/TagScreensTestSupport.h"

namespace tagstest {
namespace {

namespace ui = mztest::ui;
using S = MZCustomerSettingService;

// Starts from a tag with no conditions, then lets `more` overwrite or add keys, so a test names
// just what differs: {{"trade_limit", 4}} turns the default 0 into 4. The amount is a text with
// two decimals while the counts are numbers, which matters to the tests on exact amounts.
json tagRow(int id, const std::string& name, int members, json more = json::object()) {
  json row = {{"id", id}, {"name", name}, {"user_count", members}, {"amount_limit", "0.00"}, {"trade_limit", 0}, {"points_limit", 0}};
  for (auto& [k, v] : more.items()) row[k] = v;
  return row;
}
// Takes any JSON in the place of the tags, not just an array, so the tests for unreadable replies
// can put a text or null there.
json tagsReply(json rows) { return {{"response", {{"tags", std::move(rows)}}}}; }
json ok() { return {{"response", {{"is_success", true}}}}; }

class TagScreens : public TagScreenTest {
 protected:
  // The reply has to be scripted before the push, because showing the screen starts the first read
  // and settle() lets it finish. The list is kept in the member since openRow and openNew act on
  // it.
  std::shared_ptr<MZCustomerTagController> openList(json rows) {
    http->on("GET", gateway(S::kTags)).once().json(tagsReply(std::move(rows)));
    MZCustomerTagController::registerScreens();
    list = std::make_shared<MZCustomerTagController>();
    push(list);
    settle();
    return list;
  }
  // Gives null when the screen on top is not a tag editor, so a test can tell a row that opened
  // nothing from one that did.
  std::shared_ptr<MZCreateTagController> editor() { return std::dynamic_pointer_cast<MZCreateTagController>(top()); }
  // Checks with EXPECT because an ASSERT cannot be used in a function that returns a value. A tap
  // that fails is recorded and the test goes on with whatever screen is on top.
  std::shared_ptr<MZCreateTagController> openRow(long row) {
    EXPECT_TRUE(ui::selectRow(*list->tableView, platform::IndexPath::forRow(row, 0)));
    settle();
    return editor();
  }
  std::shared_ptr<MZCreateTagController> openNew() {
    EXPECT_TRUE(pressBarItem(list->navigationItem().rightBarButtonItem()));
    settle();
    return editor();
  }
  // Must be set before openRow or openNew is called, for both dereference it unchecked. Tests that
  // need a reply openList cannot script create the screen themselves and store it here.
  std::shared_ptr<MZCustomerTagController> list;
};

TEST_F(TagScreens, TheListShowsEachTagWithItsMembersAndThePlaceholderFollowsTheLoads) {
  openList(json::array());
  EXPECT_EQ(list->title(), "标签管理");
  EXPECT_TRUE(list->rows().empty());
  EXPECT_TRUE(placeholderShown(*list)) << "an empty list shows the placeholder";
  http->on("GET", gateway(S::kTags)).once().json(tagsReply({tagRow(1, "老客户", 5), tagRow(2, "新朋友", 0)}));
  list->loadTags();
  settle();
  EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"老客户 | 5人", "新朋友 | 0人"}));
  EXPECT_FALSE(placeholderShown(*list)) << "a later non-empty load removes it";

  // The error comes after a good load, so this shows that a failure speaks with the server's text
  // and leaves the two rows from before in place.
  http->on("GET", gateway(S::kTags)).once().json({{"error_response", {{"code", 50003}, {"msg", "标签服务繁忙"}}}});
  list->loadTags();
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"标签服务繁忙"}));
  EXPECT_EQ(list->rows().size(), 2u) << "rows already shown stay";
}

TEST_F(TagScreens, AListThatDoesNotMapChangesNothing) {
  // One row whose count is a text that holds no number. That single field makes the reply as a
  // whole unreadable; the row is not shown with a made-up count.
  const json unmapped = tagsReply({{{"id", 3}, {"user_count", "many"}}});
  // The steps of openList are written out here because `unmapped` is already a whole reply, and
  // openList would wrap it a second time.
  http->on("GET", gateway(S::kTags)).once().json(unmapped);
  MZCustomerTagController::registerScreens();
  list = std::make_shared<MZCustomerTagController>();
  push(list);
  settle();
  EXPECT_TRUE(list->rows().empty());
  EXPECT_FALSE(placeholderShown(*list)) << "no list is not an empty list";
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"}) << "but a failure said as one";

  http->on("GET", gateway(S::kTags)).once().json(tagsReply({tagRow(1, "老客户", 5), tagRow(2, "新朋友", 0)}));
  list->loadTags();
  settle();
  // Deleting the first tag makes the rows on screen differ from the last list the server sent. The
  // failed load that follows must leave one row; two would mean that the earlier reply had been
  // put back.
  auto form = openRow(0);
  http->on("POST", gateway(S::kTagDelete)).once().json(ok());
  ASSERT_TRUE(pressBarItem(form->navigationItem().rightBarButtonItem()));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("删除"));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  http->on("GET", gateway(S::kTags)).once().json(unmapped);
  list->loadTags();
  settle();
  EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"新朋友 | 0人"})) << "the rows shown stay as they are";
  // The same single text is expected as after the first failure, so toasts() has to give just what
  // was shown since it was last read.
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible());
}

// A first read the screen cannot read is a failure the merchant is told of, never "no tags"; a
// pull asks again. A count of customers below 0 shows as none.
TEST_F(TagScreens, UnreadableFirstReadsSaySoAndAPullAsksAgain) {
  // Each entry puts something other than a usable array of tags into a reply that is itself valid
  // JSON. The count "NaN" is a text, since JSON has no such number, and it replaces the 5 given
  // before it.
  const std::vector<std::pair<const char*, json>> unreadable = {
      {"a text", tagsReply("没有")},
      {"null", tagsReply(nullptr)},
      {"missing", {{"response", json::object()}}},
      {"an object", tagsReply({{"id", 1}})},
      {"a count that is NaN", tagsReply({tagRow(1, "老客户", 5, {{"user_count", "NaN"}})})},
      {"a null response", {{"response", nullptr}}},
  };
  MZCustomerTagController::registerScreens();
  // Runs one pass more than the table has entries: the six replies take i from 0 to 5, and i = 6
  // stands for the HTTP 500, whose HTML body cannot be kept as a JSON value in the table.
  for (std::size_t i = 0; i <= unreadable.size(); ++i) {
    SCOPED_TRACE(i < unreadable.size() ? unreadable[i].first : "HTTP 500");
    if (i < unreadable.size()) {
      http->on("GET", gateway(S::kTags)).once().json(unreadable[i].second);
    } else {
      http->on("GET", gateway(S::kTags)).once().reply(500, "text/html", "<html>busy</html>");
    }
    // A new screen for each pass, so that rows or a state left by the previous reply cannot make
    // this one pass.
    list = std::make_shared<MZCustomerTagController>();
    push(list);
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
    EXPECT_TRUE(list->rows().empty());
    EXPECT_FALSE(placeholderShown(*list));
    // With no rows and no placeholder the view alone would not tell a failed read from one still
    // under way; the loader's state does.
    EXPECT_EQ(list->list()->loader()->state(), MZListState::Failed);

    // The count -5 has to come out as 0人 while the 3 beside it stays 3, so just the negative value
    // is raised.
    http->on("GET", gateway(S::kTags)).once().json(tagsReply({tagRow(1, "老顾客", -5), tagRow(2, "新朋友", 3)}));
    list->tableView->refreshControl()->userTriggered();
    settle();
    EXPECT_FALSE(list->tableView->refreshControl()->isRefreshing());
    EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"老顾客 | 0人", "新朋友 | 3人"}));
    // Goes back to the root without animation, so that the next pass pushes its screen onto the
    // same stack as this one did.
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(TagScreens, ANewTagIsCheckedThenSentWithItsConditionsAndTheListReloads) {
  openList(json::array());
  auto form = openNew();
  ASSERT_TRUE(form);
  // Sections 0 and 1 hold the fields here. An existing tag gets the members row as section 2,
  // which is why the other tests look for it at row 0 of section 2.
  EXPECT_EQ(form->numberOfSections(*form->tableView), 2) << "no members row while creating";
  EXPECT_FALSE(form->navigationItem().rightBarButtonItem()) << "nothing to delete yet";
  // Three blanks count as no name, so the check must look past white space and not just at the
  // length. It stops the save before a request is made.
  ASSERT_TRUE(ui::type(*form->tagNameTF, "   "));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  settle();
  EXPECT_EQ(alertMessage(), "标签名称不能为空");
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  EXPECT_TRUE(sentTo(S::kTagAdd).empty());

  // The refused blanks are still in the field and would otherwise stand in front of the new name.
  ASSERT_TRUE(ui::eraseText(*form->tagNameTF));
  ASSERT_TRUE(ui::type(*form->tagNameTF, "大客户"));
  // The deal count goes out as its whole part: 2.5 is sent as "2", neither rounded to 3 nor read
  // as 25. The amount below keeps its fraction and is filled up to two decimals, 12.5 becoming
  // "12.50".
  ASSERT_TRUE(ui::type(*form->dealNumTF, "2.5"));
  ASSERT_TRUE(ui::type(*form->buyMoneyTF, "12.5"));
  EXPECT_FALSE(ui::type(*form->buyMoneyTF, ".")) << "the amount filter: one point";
  http->on("POST", gateway(S::kTagAdd)).json(ok());
  // Scripted before the tap because a successful save goes straight on to reload the list, and
  // both requests run within the one settle().
  http->on("GET", gateway(S::kTags)).once().json(tagsReply({tagRow(7, "大客户", 0, {{"amount_limit", "12.50"}, {"trade_limit", 2}})}));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  settle();
  ASSERT_EQ(sentTo(S::kTagAdd).size(), 1u);
  // The whole map is compared, so this also proves that no id is sent for a new tag and that the
  // empty points field goes out as "0". The access token is taken out beforehand by parametersOf.
  EXPECT_EQ(parametersOf(sentTo(S::kTagAdd)[0]),
            (Params{{"name", "大客户"}, {"trade_limit", "2"}, {"amount_limit", "12.50"}, {"points_limit", "0"}}));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"保存成功"}));
  EXPECT_EQ(top(), list);
  EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"大客户 | 0人"})) << "the list reloaded";
}

TEST_F(TagScreens, LeavingANewTagWithANameAsksFirst) {
  openList(json::array());
  auto form = openNew();
  ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(top(), list) << "an untouched new tag leaves without asking";
  form = openNew();
  ASSERT_TRUE(ui::type(*form->tagNameTF, "同城"));
  ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->message, "您的修改还未保存，返回后将会丢失");
  // Cancelling must leave the editor as it was, typed name included; pressing back once more asks
  // again, which it would not do for an untouched tag.
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(top(), form);
  ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  settle();
  EXPECT_EQ(top(), list);
}

TEST_F(TagScreens, AnExistingTagShowsItsConditionsExactlyAndSendsOnlyAChange) {
  // 999999.99 is chosen because a 32-bit float cannot hold it: near a million its steps are
  // 0.0625, so the nearest value is 1000000 and the field would show a different amount.
  openList({tagRow(3, "大客户", 5, {{"amount_limit", "999999.99"}, {"trade_limit", 4}}), tagRow(4, "整数金额", 0, {{"amount_limit", "100"}})});
  auto form = openRow(0);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->tagNameTF->text(), "大客户");
  EXPECT_EQ(form->dealNumTF->text(), "4");
  EXPECT_EQ(form->buyMoneyTF->text(), "999999.99") << "read exactly, not through a float";
  EXPECT_EQ(form->integralReachTF->text(), "") << "a zero condition shows empty";
  EXPECT_EQ(rowText(*form->tableView, platform::IndexPath::forRow(0, 2)), "标签成员 | 5人");

  // No update reply is scripted yet. The count of exactly one update request further down also
  // covers this save, since a request sent here would make it two.
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  settle();
  EXPECT_EQ(top(), list) << "unchanged: no request";
  form = openRow(0);
  ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(top(), list) << "unchanged: back without asking";

  form = openRow(0);
  // An emptied condition means 0, so this changes the deal count from 4 to 0 and the save has to
  // send it.
  ASSERT_TRUE(ui::eraseText(*form->dealNumTF));
  http->on("POST", gateway(S::kTagUpdate)).json(ok());
  http->on("GET", gateway(S::kTags)).json(tagsReply({tagRow(3, "大客户", 5)}));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  settle();
  ASSERT_EQ(sentTo(S::kTagUpdate).size(), 1u);
  // One field was changed but the full set goes out, with the id to say which tag. The untouched
  // amount must come back in the same digits as it was read.
  EXPECT_EQ(parametersOf(sentTo(S::kTagUpdate)[0]),
            (Params{{"id", "3"}, {"name", "大客户"}, {"trade_limit", "0"}, {"amount_limit", "999999.99"}, {"points_limit", "0"}}));
}

TEST_F(TagScreens, AnAmountStoredInAnotherFormCountsAsChanged) {
  openList({tagRow(4, "整数金额", 0, {{"amount_limit", "100"}})});
  auto form = openRow(0);
  // The field writes the stored "100" as "100.00". As the two forms differ, going back asks
  // although nothing was typed; the stored "999999.99" in the test above already has the shown
  // form and leaves without asking.
  EXPECT_EQ(form->buyMoneyTF->text(), "100.00");
  ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(alertMessage(), "您的修改还未保存，返回后将会丢失");
}

TEST_F(TagScreens, ASavingFailureKeepsTheEditorAndWhatWasTyped) {
  struct Case {
    const char* name;
    json reply;
    const char* toast;
  };
  // The two ways a save can fail: an error that brings its own text, which is shown as it is, and
  // a reply without success or text, for which the screen uses its own words.
  const std::vector<Case> cases = {
      {"the server's words", {{"error_response", {{"code", 41002}, {"msg", "标签名称重复"}}}}, "标签名称重复"},
      {"a reply that is no success", {{"response", {{"is_success", false}}}}, "保存失败"},
  };
  openList(json::array());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = openNew();
    ASSERT_TRUE(ui::type(*form->tagNameTF, "同城"));
    // Lives for one pass. Its reply is not limited by once(), so with a script shared by the cases
    // the first one's error could still be there to answer the second.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(S::kTagAdd)).json(c.reply);
    ASSERT_TRUE(ui::tap(*form->saveBtn));
    settle();
    EXPECT_EQ(toasts(), (std::vector<std::string>{c.toast}));
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->tagNameTF->text(), "同城");
    // The typed name is still unsaved, so leaving asks and has to be confirmed; without this the
    // next pass would not start from the list.
    ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
    settle();
    ASSERT_TRUE(ui::pressAlertButton("确定返回"));
    settle();
  }
}

TEST_F(TagScreens, DeletingAsksWithTheMemberCountAndTakesTheRowOutWithoutAReload) {
  openList({tagRow(1, "老客户", 5), tagRow(2, "新朋友", 0)});
  struct Case {
    long row;
    const char* question;
  };
  // The question names the number when the tag has members, 5 in the first row, and stays plain
  // for the row with none. Both are cancelled, so the same two rows are there for the real delete
  // below.
  for (const Case c : {Case{0, "确定要删除这个已经有5人的标签吗?"}, Case{1, "确定要删除吗?"}}) {
    auto form = openRow(c.row);
    ASSERT_TRUE(pressBarItem(form->navigationItem().rightBarButtonItem()));
    settle();
    ASSERT_TRUE(ui::pressAlertButton("删除"));
    settle();
    EXPECT_EQ(alertMessage(), c.question);
    ASSERT_TRUE(ui::pressAlertButton("取消"));
    settle();
    ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
    settle();
  }
  EXPECT_TRUE(sentTo(S::kTagDelete).empty());

  auto form = openRow(0);
  // The error carries an empty text, which must not become an empty toast: the screen falls back
  // to its own words and stays open for another try.
  http->on("POST", gateway(S::kTagDelete)).once().json({{"error_response", {{"code", 41003}, {"msg", ""}}}});
  ASSERT_TRUE(pressBarItem(form->navigationItem().rightBarButtonItem()));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("删除"));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"删除失败"}));
  EXPECT_EQ(top(), form);

  http->on("POST", gateway(S::kTagDelete)).once().json(ok());
  ASSERT_TRUE(pressBarItem(form->navigationItem().rightBarButtonItem()));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("删除"));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  // Takes the last request because the failed attempt is recorded as well. The id alone is sent.
  EXPECT_EQ(parametersOf(sentTo(S::kTagDelete).back()), (Params{{"id", "1"}}));
  EXPECT_EQ(top(), list);
  EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"新朋友 | 0人"}));
  // The one read is from openList. The row therefore left the list on the screen itself, without
  // the server being asked again.
  EXPECT_EQ(sentTo(S::kTags).size(), 1u) << "no reload after a delete";
  EXPECT_TRUE(toasts().empty());
}

TEST_F(TagScreens, CustomerServiceReadsATagAndItsMembersButMayCreateOne) {
  // SetUp stores level 1, so the lower level has to be stored before the list and the editor are
  // made.
  setLevel(0);
  openList({tagRow(1, "老客户", 5), tagRow(2, "新朋友", 0)});
  auto form = openRow(0);
  EXPECT_TRUE(form->isReadOnly());
  EXPECT_FALSE(form->navigationItem().rightBarButtonItem());
  EXPECT_TRUE(form->saveBtn->isHidden());
  for (const auto& field : {form->tagNameTF, form->dealNumTF, form->buyMoneyTF, form->integralReachTF}) EXPECT_FALSE(field->isEnabled());
  EXPECT_FALSE(ui::type(*form->tagNameTF, "x"));

  // The members screen searches as soon as it opens, so its reply is scripted before the row is
  // tapped. An empty result is enough, as the test looks at the title and the tag id sent.
  http->on("POST", gateway(MZMemberCardService::kFansSearch)).json({{"response", {{"users", json::array()}, {"total_results", 0}}}});
  ASSERT_TRUE(ui::selectRow(*form->tableView, platform::IndexPath::forRow(0, 2)));
  settle();
  auto members = std::dynamic_pointer_cast<MZCustomerMemberController>(top());
  ASSERT_TRUE(members) << "the members row opens the customers of the tag";
  EXPECT_EQ(members->title(), "老客户");
  EXPECT_EQ(parametersOf(sentTo(MZMemberCardService::kFansSearch).at(0)).at("tag_id"), "1");
  ui::tapBack(*nav);
  settle();
  ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
  settle();

  // The second tag has 0 members, which turns the same row into plain text: no arrow, and a tap
  // that leaves the editor on top.
  form = openRow(1);
  auto cell = form->cellForRow(*form->tableView, platform::IndexPath::forRow(0, 2));
  EXPECT_EQ(cell->accessoryType(), platform::CellAccessory::None) << "nobody to list: no arrow";
  ASSERT_TRUE(ui::selectRow(*form->tableView, platform::IndexPath::forRow(0, 2)));
  settle();
  EXPECT_EQ(top(), form) << "and the row opens nothing";
  ASSERT_TRUE(pressBarItem(form->navigationItem().leftBarButtonItem()));
  settle();

  // Read-only depends on the tag being an existing one as well as on the level: at the same level
  // 0 a new tag has its save button and takes text.
  form = openNew();
  EXPECT_FALSE(form->isReadOnly());
  EXPECT_FALSE(form->saveBtn->isHidden());
  EXPECT_TRUE(ui::type(*form->tagNameTF, "同城"));
}

}  // namespace
}  // namespace tagstest
