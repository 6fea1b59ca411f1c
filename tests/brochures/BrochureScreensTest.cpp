// The brochure screens driven as a person would against the scripted transport: the list's paging,
// reloads, empty text and sharing; the editor's rows, checks, add, update, delete and leave; the
// goods template chooser; the head editor; the created screen and "关闭".
#include <gtest/gtest.h>

#include "brochures/MZBrochureBgEditController.h"
#include "brochures/MZBrochureCell.h"
#include "brochures/MZBrochureEditViewController.h"
#include "brochures/MZBrochureNameViewController.h"
#include "brochures/MZBrochurePreviewController.h"
#include "brochures/MZBrochureProductTemplateController.h"
#include "brochures/MZBrochureSharing.h"
#include "brochures/MZBrochuresViewConrtoller.h"
#include "brochures/MZCreateBrochureSuccessViewController.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "marketing/screens/MZMarketProductController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "tests/brochures/BrochuresTestSupport.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "web/share/MZShareController.h"

namespace brochuretest {
namespace {

namespace ui = mztest::ui;
using S = MZBrochureService;

// Drives the brochure list against scripted replies. The list asks for page 1 whenever it appears,
// so a test scripts the reply with answers() before it calls open() or viewWillAppear().
class BrochureList : public BrochureScreensTest {
 protected:
  // Builds the screen through the registry, by storyboard and identifier, and replaces `list`, so
  // a test can open a fresh one several times.
  std::shared_ptr<MZBrochuresViewConrtoller> open() {
    auto made = platform::ScreenRegistry::shared().instantiate("MZBrochureList", "brochureVC");
    list = std::dynamic_pointer_cast<MZBrochuresViewConrtoller>(*made);
    push(list);
    return list;
  }
  // Good for one request: a test needs one call for each load it expects, in the order of the
  // loads.
  void answers(json reply) { http->on("POST", gateway(S::kList.path)).once().json(std::move(reply)); }
  // A brochure takes a section of its own with a single row, so the section is the brochure's
  // index. Null when the row has no brochure cell.
  std::shared_ptr<MZBrochureCell> cell(long section) {
    return std::dynamic_pointer_cast<MZBrochureCell>(list->tableview->cellForRow({section, 0}));
  }
  // Gives \"page/page_size\" for the list requests since the last call and then forgets them, so
  // that the next call shows newer ones alone.
  std::vector<std::string> pagesAsked() {
    std::vector<std::string> pages;
    for (const auto& p : sent(S::kList.path)) pages.push_back(p.at("page") + "/" + p.at("page_size"));
    http->forgetRequests();
    return pages;
  }
  void loadMore() {
    triggerInfiniteScrollingForPosition(*list->tableview, TrelInfiniteScrollingPositionBottom);
    settle();
  }
  std::shared_ptr<MZBrochuresViewConrtoller> list;
};

// With a page size of 20, a reply of 20 may have a successor, while one of 19 must be the last.
// page() is the last page read, not the next one to ask.
TEST_F(BrochureList, LoadMoreFollowsOnlyAFullPageAndEveryAppearanceStartsAgainFromPageOne) {
  answers(listReply(1, 20));
  open();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1/20"}));
  EXPECT_EQ(list->tableview->numberOfSections(), 20);
  EXPECT_TRUE(list->list->offersMore());
  EXPECT_EQ(list->list->loader()->page(), 1u);
  answers(listReply(21, 19));
  loadMore();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"2/20"}));
  EXPECT_EQ(list->tableview->numberOfSections(), 39);
  EXPECT_FALSE(list->list->offersMore());
  EXPECT_EQ(list->list->loader()->page(), 2u);

  // Coming back (from the editor here) reads page 1 alone again; load more then asks page 2.
  answers(listReply(1, 20));
  // Covering the list with another screen and popping that makes the list appear again, as a
  // return from the editor would.
  push(std::make_shared<platform::ViewController>());
  nav->popViewController(false);
  settle();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1/20"}));
  // 20 and not 59: the reply for page 1 replaces the 39 brochures held before.
  EXPECT_EQ(list->brochureList().size(), 20u);
  answers(listReply(21, 1));
  loadMore();
  // Asking for page 2, not 3, shows that the page count started again together with the rows.
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"2/20"}));
}

TEST_F(BrochureList, TheEmptyTextShowsInsteadOfAnEmptyListAndAFailureKeepsThePageNumber) {
  answers(listReply(1, 0));
  open();
  EXPECT_FALSE(list->emptyView->isHidden());
  EXPECT_TRUE(list->tableview->isHidden());
  // The page's two paragraphs, in one font and colour.
  EXPECT_NE(list->emptyView->text().find('\n'), std::string::npos);
  EXPECT_NE(list->emptyView->text().find("宣传册"), std::string::npos);
  EXPECT_EQ(list->emptyView->textColor(), platform::Color::rgb255(80, 80, 80));
  // No angle bracket may show: the text must reach the label without any markup.
  EXPECT_EQ(list->emptyView->text().find('<'), std::string::npos);

  answers(listReply(1, 19));
  // Called directly to stand for another appearance of the same screen, without leaving it.
  list->viewWillAppear(false);
  settle();
  EXPECT_TRUE(list->emptyView->isHidden());
  EXPECT_FALSE(list->tableview->isHidden());
  EXPECT_FALSE(list->list->offersMore());

  // A failed first page: a toast, the rows shown stay, the rest as it was.
  http->on("POST", gateway(S::kList.path)).once().json({{"error_response", {{"code", 50000}, {"msg", "服务忙"}}}});
  list->viewWillAppear(false);
  settle();
  // The server's own message is shown when an error reply brings one; the unreadable replies of
  // the next test give a general text.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"服务忙"}));
  EXPECT_EQ(list->tableview->numberOfSections(), 19);
  EXPECT_TRUE(list->emptyView->isHidden());
  EXPECT_EQ(list->list->loader()->page(), 1u);
}

// A reply the list cannot read says so and is never "no brochures": neither on a first read nor
// over the brochures shown, which stay. Only a list that is really empty shows the empty text.
TEST_F(BrochureList, UnreadableRepliesSaySoKeepTheRowsAndNeverShowTheEmptyText) {
  json nan = listReply(1, 2);
  // Spoils one brochure of two. The reply is then refused as a whole: the test expects no section
  // at all, not the one brochure that could be read.
  nan["response"]["brochures"][0]["background"] = "NaN";
  const std::vector<std::pair<const char*, json>> unreadable = {
      {"a text", {{"response", {{"brochures", "没有"}}}}},
      {"null", {{"response", {{"brochures", nullptr}}}}},
      {"missing", {{"response", json::object()}}},
      {"an object", {{"response", {{"brochures", {{"a", 1}}}}}}},
      {"a null response", {{"response", nullptr}}},
      {"a figure that is no number", nan},
  };
  const auto http500 = [&] { http->on("POST", gateway(S::kList.path)).once().reply(500, "text/html", "<html>busy</html>"); };
  // Indexes 0 to 5 take the replies of the table and index 6 the HTTP 500, which has no JSON and
  // so cannot stand in it. The loop below runs seven rounds for that reason.
  const auto unreadableAt = [&](std::size_t i) {
    if (i < unreadable.size()) return answers(unreadable[i].second);
    http500();
  };
  for (std::size_t i = 0; i <= unreadable.size(); ++i) {
    SCOPED_TRACE(i < unreadable.size() ? unreadable[i].first : "HTTP 500");
    unreadableAt(i);
    open();
    // toasts() yields what was shown since it was last asked, so the same single text can be
    // expected again after the second failure.
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
    EXPECT_TRUE(list->emptyView->isHidden()) << "a first read that failed is no empty list";
    EXPECT_EQ(list->tableview->numberOfSections(), 0);

    // The second half of the round: a good reply puts three brochures on the same screen, and the
    // unreadable one then arrives over them.
    answers(listReply(1, 3));
    list->viewWillAppear(false);
    settle();
    ASSERT_EQ(list->tableview->numberOfSections(), 3);
    unreadableAt(i);
    list->viewWillAppear(false);
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
    EXPECT_EQ(list->tableview->numberOfSections(), 3) << "the brochures shown stay";
    EXPECT_FALSE(list->tableview->isHidden());
    EXPECT_TRUE(list->emptyView->isHidden());
    // Back to the root, so that the next round starts with a new list and not with the three
    // brochures of this one.
    nav->popToRootViewController(false);
    settle();
  }
  // The counterpart: a valid reply with no brochures does show the empty text, and without a
  // toast. A list that never showed it would pass the rounds above.
  answers(listReply(1, 0));
  open();
  EXPECT_TRUE(toasts().empty());
  EXPECT_FALSE(list->emptyView->isHidden());
}

TEST_F(BrochureList, RowsShowTheirBrochureAndReusedCellsActForTheirNewRowOnly) {
  stubSharing();
  // The first brochure keeps the three goods of the test data and the second has its goods
  // emptied, which gives 共3件 and 共0件.
  answers({{"response", {{"brochures", {brochure(1), brochure(2, {{"goods_ids", json::array()}})}}}}});
  open();
  auto first = cell(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->nameLB->text(), "册1");
  EXPECT_EQ(first->createTimeLB->text(), "创建时间：2026-12-01 10:00:00");
  EXPECT_EQ(first->productNumLb->text(), "共3件");
  EXPECT_EQ(cell(1)->productNumLb->text(), "共0件");
  // A cell prepared for reuse no longer acts for its old row.
  const auto sheets = MZShareController::shareInstance().requests().size();
  first->prepareForReuse();
  // The event is sent straight to the button, so a handler left over from the old row would open a
  // sheet and raise the count.
  first->shareBtn->sendActions(platform::kTouchUpInside);
  EXPECT_EQ(MZShareController::shareInstance().requests().size(), sheets);
  ASSERT_TRUE(ui::tap(*cell(1)->shareBtn));
  ASSERT_GT(MZShareController::shareInstance().requests().size(), sheets);
  EXPECT_EQ(MZShareController::shareInstance().requests().back().title, "发现一批好货: 册2");
  settle();
  // The share controller is one shared object that outlives the test, so the sheet must not stay
  // open in it.
  MZShareController::shareInstance().dismissWithAnimation(false);
  MZShareController::shareInstance().dismissWithAnimation(false);
}

// A name far longer than any row can show still makes its row, read as a person reads the screen.
TEST_F(BrochureList, ABrochureWithAHugeNameStillShowsItsRow) {
  // Grows in steps of 15 bytes, five characters of three bytes in UTF-8, until it reaches one
  // mebibyte: 69906 repeats make 1048590 bytes.
  std::string huge;
  while (huge.size() < (1u << 20)) huge += "很长的名字";
  answers({{"response", {{"brochures", {brochure(1, {{"title", huge}}), brochure(2)}}}}});
  open();
  settle();
  ASSERT_EQ(list->tableview->numberOfSections(), 2);
  const auto screen = platform::screen::ScreenText::capture();
  std::vector<std::string> rows;
  for (const auto& line : screen.lines)
    if (line.rfind("- [", 0) == 0) rows.push_back(line);
  // The row lines of the reading begin with \"- [\", one for each brochure. The failure texts are
  // cut short, because a full one could carry the whole megabyte.
  ASSERT_EQ(rows.size(), 2u) << screen.text().substr(0, 2000);
  EXPECT_NE(rows[0].find("很长的名字很长的名字"), std::string::npos) << rows[0].substr(0, 200);
  EXPECT_NE(rows[1].find("册2"), std::string::npos);
}

TEST_F(BrochureList, SharingOffersSendingToACustomerFirstAndHandsTheSendScreenTheBrochure) {
  stubSharing();
  answers(listReply(1, 1));
  open();
  ASSERT_TRUE(ui::tap(*cell(0)->shareBtn));
  const auto& sheet = MZShareController::shareInstance().requests().back();
  // The whole list is compared, so both the choice of targets and their order are fixed, with
  // 发送给客户 in front.
  EXPECT_EQ(sheet.sort, (std::vector<std::string>{"发送给客户", "微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "短信"}));
  EXPECT_EQ(sheet.title, "发现一批好货: 册1");
  EXPECT_EQ(sheet.shortTitle, "shop");
  EXPECT_EQ(sheet.url, "http://m.example/b/1");
  // The sheet's picture comes from the brochure's background type, 3 in the test data, and not
  // from its goods; hence no product pictures either.
  EXPECT_EQ(sheet.image, MZBrochureModel::getBannerUrlByType(3));
  EXPECT_EQ(sheet.thumbImage, sheet.image);
  EXPECT_FALSE(sheet.productImageUrls);
  MZShareController::shareInstance().dismissWithAnimation(false);

  // The send screen gets type 5, the id and "【title】link".
  // The send screen asks for the customers in reception as it opens.
  http->on("GET", "/mobile/api/chat/fans/list")
      .json({{"code", 0}, {"msg", ""}, {"data", {{"count", 0}, {"data_list", json::array()}}}});
  std::shared_ptr<MZSendChooseUserViewController> send;
  // Registers a factory that also keeps the screen it makes, so the test can look at what the
  // sharing code handed over. The identifier must be the one given to presentSendScreen below.
  platform::ScreenRegistry::shared().registerScreen("Webview", "SendChooseUser", [&] {
    send = std::make_shared<MZSendChooseUserViewController>();
    return send;
  });
  MZBrochureSharing::presentSendScreen(*list, "SendChooseUser", model(1), "http://t.example/s");
  settle();
  ASSERT_TRUE(send);
  EXPECT_EQ(send->sendType, 5);
  EXPECT_EQ(send->content, "1");
  // The link is the one passed in, not the brochure's own address, set behind the title in its
  // brackets.
  EXPECT_EQ(send->customerContent, "【册1】http://t.example/s");
  EXPECT_FALSE(send->contentForPeloraUser);
  EXPECT_TRUE(list->presentedViewController());
}

// --- the editor

class BrochureEditor : public BrochureScreensTest {
 protected:
  // Goes through the same entry as the app. A null brochure opens the editor for a new one;
  // otherwise it edits the brochure given, which gets a delete button.
  std::shared_ptr<MZBrochureEditViewController> openEditor(std::shared_ptr<MZBrochureModel> brochure) {
    MZBrochureScreens::pushEditor(*root, brochure);
    settle();
    editor = std::dynamic_pointer_cast<MZBrochureEditViewController>(top());
    return editor;
  }
  // The right-hand texts of the four rows, section by section: {0, 0} is the name and {1, 1} the
  // goods, as the tests below use them.
  std::vector<std::string> values() const {
    std::vector<std::string> out;
    for (long s = 0; s < 2; ++s)
      for (long r = 0; r < 2; ++r) out.push_back(editor->rowTexts({s, r}).second);
    return out;
  }
  std::shared_ptr<MZBrochureEditViewController> editor;
};

TEST_F(BrochureEditor, ANewBrochureStartsUnsetAndIsCheckedInOrder) {
  openEditor(nullptr);
  ASSERT_TRUE(editor);
  EXPECT_EQ(values(), (std::vector<std::string>{"未设置", "未选择", "单列模式", "未选择"}));
  EXPECT_EQ(editor->saveButton->titleForState(platform::kStateNormal), "完成");
  // A new brochure has nothing on the server to delete. The button's title differs too: 完成 here,
  // 保存 for a stored brochure.
  EXPECT_FALSE(editor->deleteButton);
  struct Case {
    const char* name;
    std::function<void(MZBrochureModel&)> change;
    const char* message;  // nullptr: passes
  };
  // Whatever is missing first in the order name, head, goods names the message. The third case has
  // a background and a second title but no third title and is still told to set the background:
  // the head counts as set only when all its parts are there.
  const std::vector<Case> cases = {
      {"nothing set", [](MZBrochureModel&) {}, "请设置宣传册名称"},
      {"a name, goods, no head", [](MZBrochureModel& b) { b.title = "册"; b.goods_ids = {"1"}; }, "请设置宣传册背景"},
      {"no third title", [](MZBrochureModel& b) { b.title = "册"; b.sub_title = "s"; b.background = 1; b.goods_ids = {"1"}; }, "请设置宣传册背景"},
      {"no goods", [](MZBrochureModel& b) { b.title = "册"; b.sub_title = "s"; b.third_title = "t"; b.background = 1; }, "请选择宣传册商品"},
      {"background 0 with titles", [](MZBrochureModel& b) { b.title = "册"; b.sub_title = "s"; b.third_title = "t"; b.background = 0; b.goods_ids = {"1"}; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    *editor->model = MZBrochureModel{};
    // -1 stands for no background chosen. It cannot be 0, because the last case passes the check
    // with background 0.
    editor->model->background = -1;
    c.change(*editor->model);
    EXPECT_EQ(editor->checkParam(), c.message == nullptr);
    const auto shown = toasts();
    EXPECT_EQ(shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  // The model still holds what the last case left in it.
  EXPECT_EQ(editor->brochureBgName(), "");  // background 0 names nothing
}

TEST_F(BrochureEditor, AnAddOpensTheCreatedScreenOnlyForASavedBrochure) {
  openEditor(nullptr);
  auto& b = *editor->model;
  b.title = "新册";
  b.sub_title = "冬季";
  b.third_title = "立即抢购";
  b.background = 3;
  b.goods_ids = {"5"};
  // A reply in the right form but with id 0 is no saved brochure: the editor stays open with its
  // entries, and the user can tap again.
  http->on("POST", gateway(S::kAdd.path)).once().json({{"response", {{"brochure", brochure(0)}}}});
  ASSERT_TRUE(ui::tap(*editor->saveButton));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"宣传册添加失败！"}));
  EXPECT_EQ(top(), editor);
  http->on("POST", gateway(S::kAdd.path)).once().json({{"response", {{"brochure", brochure(90, {{"title", "新册"}})}}}});
  ASSERT_TRUE(ui::tap(*editor->saveButton));
  settle();
  auto created = std::dynamic_pointer_cast<MZCreateBrochureSuccessViewController>(top());
  ASSERT_TRUE(created);
  EXPECT_EQ(created->brochure->brochureID, 90);
  // The created screen is pushed over the editor, which stays in the stack beneath it.
  EXPECT_EQ(ui::navigationStack(*nav).size(), 3u);  // root, editor, created
}

// The footer as drawn: "保存" in bold 16-point type, "删除" framed by a red line, not a black one.
TEST_F(BrochureEditor, TheFooterButtonsAreDrawnAsDesigned) {
  openEditor(std::make_shared<MZBrochureModel>(model(8)));
  ASSERT_TRUE(editor->deleteButton);
  EXPECT_EQ(editor->saveButton->titleLabel()->font(), platform::Font::boldSystem(16));
  // Rendered at one pixel to the point and read at x 0, half way down, where the frame's line
  // lies. A border without a colour of its own would come out black.
  auto drawn = editor->deleteButton->renderImage(1);
  const auto frame = editor->deleteButton->frame();
  const auto edge = drawn->pixel(0, static_cast<int>(frame.height() / 2));
  EXPECT_EQ(edge, platform::Color::rgb255(255, 80, 80)) << "the left edge of its frame";
}

// The editor works on a copy of the brochure it is given. These steps change the copy, leave or
// fail to save, and look at the opener's object after each.
TEST_F(BrochureEditor, TheOpenersBrochureChangesOnlyWithASuccessfulSave) {
  auto opened = std::make_shared<MZBrochureModel>(model(8));
  openEditor(opened);
  EXPECT_EQ(editor->saveButton->titleForState(platform::kStateNormal), "保存");
  ASSERT_TRUE(editor->deleteButton);
  // A template chosen, then left with "确定": the opener keeps what it had.
  editor->model->show_type = 2;
  editor->model->show_title = "大图模式";
  editor->backAction();
  EXPECT_EQ(alertMessage(), "确定放弃修改宣传册？");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_EQ(opened->show_type, 0);

  openEditor(opened);
  editor->model->title = "改名";
  // The failed save leaves three things to check: the server's message, the opener's old title,
  // and an editor still open, since the next tap saves from it.
  http->on("POST", gateway(S::kUpdate.path)).once().json({{"error_response", {{"code", 50000}, {"msg", "服务忙"}}}});
  ASSERT_TRUE(ui::tap(*editor->saveButton));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"服务忙"}));
  EXPECT_EQ(opened->title, "册8");
  http->on("POST", gateway(S::kUpdate.path)).once().json({{"response", {{"brochure", brochure(8, {{"title", "改名"}})}}}});
  ASSERT_TRUE(ui::tap(*editor->saveButton));
  settle();
  EXPECT_EQ(sent(S::kUpdate.path).back().at("goods_ids"), "11 22 33");  // stored ids, unchanged
  EXPECT_EQ(toasts(), (std::vector<std::string>{"宣传册保存成功！"}));
  // The object the opener holds is itself changed by the save, so the screen behind sees the new
  // name without reading it again.
  EXPECT_EQ(opened->title, "改名");
  EXPECT_EQ(top(), root);
}

TEST_F(BrochureEditor, ASuccessfulDeleteAlwaysSaysSoAndLeavesTheEditor) {
  stubPage("/b/8", "册8");
  // No list in the stack: back past the editor and the preview of this brochure.
  auto opened = std::make_shared<MZBrochureModel>(model(8));
  auto preview = MZBrochurePreviewController::webViewWithUrl(std::string("http://127.0.0.1:1/b/8"));
  preview->brochure = opened;
  // The stack becomes root, other, preview, editor. After the delete both upper screens must go,
  // since they show a brochure that no longer exists, and `other` is the first one that can stay.
  auto other = std::make_shared<platform::ViewController>();
  push(other);
  push(preview);
  openEditor(opened);
  ASSERT_TRUE(ui::tap(*editor->deleteButton));
  EXPECT_EQ(alertMessage(), "确定删除该宣传册？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  EXPECT_TRUE(sent(S::kDelete.path).empty());
  // The request succeeds but the reply says false. That counts as a failure, and the editor stays
  // open for another try.
  http->on("POST", gateway(S::kDelete.path)).once().json({{"response", {{"is_success", false}}}});
  ASSERT_TRUE(ui::tap(*editor->deleteButton));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"宣传册删除失败！"}));
  EXPECT_EQ(top(), editor);
  http->on("POST", gateway(S::kDelete.path)).once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tap(*editor->deleteButton));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(sent(S::kDelete.path).back(), (std::map<std::string, std::string>{{"id", "8"}}));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"删除成功"}));
  EXPECT_EQ(top(), other);
}

TEST_F(BrochureEditor, ChosenGoodsBecomeTheIdsAndAnEmptyChoiceEmptiesThem) {
  stubGoodsChooser();
  openEditor(std::make_shared<MZBrochureModel>(model(8)));
  ASSERT_TRUE(ui::selectRow(*editor->tableView, {1, 1}));
  settle();
  auto chooser = std::dynamic_pointer_cast<MZMarketProductController>(top());
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->isOpenByBrochure);
  EXPECT_EQ(chooser->productUsedType, kMarketProductBrochure);
  // The first visit reads the stored goods by id to mark them.
  ASSERT_EQ(sent("mzv.items/1.0.0/get").size(), 1u);
  // The goods service gets the ids joined by commas, whereas the update request above sends the
  // stored ones with spaces.
  EXPECT_EQ(sent("mzv.items/1.0.0/get")[0].at("num_iids"), "11,22,33");
  // `zero` keeps the id it is made with, and the ids taken over are 5 and 7 alone: goods without
  // an id are left out of the brochure.
  MZProductModel a, zero, c;
  a.num_iid = 5;
  c.num_iid = 7;
  chooser->saveBlock({a, zero, c});
  EXPECT_EQ(editor->model->goods_ids, (std::vector<std::string>{"5", "7"}));
  // The block was called by hand, so the chooser has not left the stack by itself.
  nav->popToViewController(editor, false);
  settle();
  EXPECT_EQ(editor->rowTexts({1, 1}).second, "已选择2件商品");
  ASSERT_TRUE(ui::selectRow(*editor->tableView, {1, 1}));
  settle();
  chooser = std::dynamic_pointer_cast<MZMarketProductController>(top());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(sent("mzv.items/1.0.0/get").size(), 1u);  // the goods chosen before, not read again
  // All three goods come back to the chooser, the one without an id included: the editor keeps the
  // chosen models apart from the list of ids.
  EXPECT_EQ(chooser->productArray.size(), 3u);
  chooser->saveBlock({});
  EXPECT_TRUE(editor->model->goods_ids.empty());
  EXPECT_EQ(editor->rowTexts({1, 1}).second, "未选择");
}

TEST_F(BrochureEditor, TheNameScreenHandsBackItsTextEvenEmpty) {
  openEditor(nullptr);
  ASSERT_TRUE(ui::selectRow(*editor->tableView, {0, 0}));
  settle();
  auto name = std::dynamic_pointer_cast<MZBrochureNameViewController>(top());
  ASSERT_TRUE(name);
  EXPECT_EQ(name->nameTextField->placeholder(), "输入名称，同步设置宣传册背景文字");
  // Drawn: the field's box framed in grey, not black, and "完成" in bold 16-point type.
  auto box = name->nameTextField->superview()->renderImage(2);  // the half-point line is one pixel
  // At two pixels to the point this is 22 points down the left edge. Equal red and blue above 100
  // mean a light enough grey; black would give 0.
  const auto frame = box->pixel(0, 44);
  EXPECT_EQ(frame.red8(), frame.blue8());
  EXPECT_GT(frame.red8(), 100) << "grey";
  EXPECT_EQ(name->saveButton->titleLabel()->font(), platform::Font::boldSystem(16));
  ASSERT_TRUE(ui::type(*name->nameTextField, "春茶"));
  ASSERT_TRUE(ui::tap(*name->saveButton));
  settle();
  EXPECT_EQ(editor->model->title, "春茶");
  EXPECT_EQ(editor->rowTexts({0, 0}).second, "春茶");
  ASSERT_TRUE(ui::selectRow(*editor->tableView, {0, 0}));
  settle();
  name = std::dynamic_pointer_cast<MZBrochureNameViewController>(top());
  // Saving an empty name is allowed to reach the editor: a toast reminds the user, and the row
  // goes back to 未设置 where it showed 春茶.
  ASSERT_TRUE(ui::eraseText(*name->nameTextField));
  ASSERT_TRUE(ui::tap(*name->saveButton));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"请设置宣传册名称"}));
  EXPECT_EQ(editor->rowTexts({0, 0}).second, "未设置");
}

// --- the goods template chooser

class TemplateChooser : public BrochureScreensTest {
 protected:
  // Makes a new chooser at each call but gives it the same brochure, so a second visit can differ
  // only by what was stored and what the server replies.
  std::shared_ptr<MZBrochureProductTemplateController> openChooser() {
    auto made = platform::ScreenRegistry::shared().instantiate("MZBrochureProductTemplate", "brochureProductTemplateVC");
    chooser = std::dynamic_pointer_cast<MZBrochureProductTemplateController>(*made);
    chooser->brochure = brochureShown;
    push(chooser);
    return chooser;
  }
  std::shared_ptr<MZBrochureModel> brochureShown = std::make_shared<MZBrochureModel>(model(3));
  std::shared_ptr<MZBrochureProductTemplateController> chooser;
  // One real template, of the type the test brochure has, and the spare tile with type -1, which
  // can be seen but not chosen.
  const json twoTiles = templatesReply({{{"title", "单列模式"}, {"type", 0}, {"url", "http://p/0.png"}},
                                        {{"title", "更多"}, {"type", -1}, {"url", "http://p/m.png"}}});
};

TEST_F(TemplateChooser, TheGridIsTwoColumnsOfATenToNinePictureAndTitle) {
  // Three gaps of 15 leave (375 - 45) / 2 = 165 for a column. The picture is 20 narrower, 145, and
  // 145 / 1.111 = 130.5 high; with 55 for the title the tile is 185.5 high. At 320 the column is
  // (320 - 45) / 2 = 137.5.
  const auto size = MZBrochureProductTemplateController::itemSize(375);
  EXPECT_DOUBLE_EQ(size.width, 165);
  EXPECT_NEAR(size.height, 145.0 / 1.111111111111111 + 55, 1e-9);
  EXPECT_DOUBLE_EQ(MZBrochureProductTemplateController::itemSize(320).width, 137.5);

  // The two columns stand 15 points from either edge and from each other: the grid is centred.
  http->on("POST", gateway(S::kTemplates.path)).once().json(twoTiles);
  openChooser();
  auto first = chooser->collectionView->cellForItem({0, 0});
  auto second = chooser->collectionView->cellForItem({0, 1});
  ASSERT_TRUE(first && second);
  const double width = ui::keyWindow()->bounds().width();
  // Converted to the window, so that an offset of the grid itself would show as well as one of the
  // cells.
  const auto left = [](const platform::View& cell) { return cell.convertRect(cell.bounds(), nullptr).x(); };
  EXPECT_DOUBLE_EQ(left(*first), 15);
  EXPECT_DOUBLE_EQ(left(*second), 15 + first->frame().width() + 15);
  EXPECT_DOUBLE_EQ(left(*second) + second->frame().width(), width - 15);
}

TEST_F(TemplateChooser, AStoredListShowsAtOnceAFailingServerKeepsItAndTheSpareTileIsRefused) {
  http->on("POST", gateway(S::kTemplates.path)).once().json(twoTiles);
  openChooser();
  ASSERT_EQ(chooser->templates.size(), 2u);
  nav->popViewController(false);
  settle();

  // The list read on the first visit was kept, so this failure costs a toast but not the tiles.
  http->on("POST", gateway(S::kTemplates.path)).once().fail(-1001);
  openChooser();
  EXPECT_EQ(chooser->templates.size(), 2u);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器请求错误"}));
  // The check mark sits on the brochure's template.
  auto checked = std::dynamic_pointer_cast<MZBrochureProductTemplateCell>(chooser->collectionView->cellForItem({0, 0}));
  auto spare = std::dynamic_pointer_cast<MZBrochureProductTemplateCell>(chooser->collectionView->cellForItem({0, 1}));
  ASSERT_TRUE(checked && spare);
  EXPECT_TRUE(checked->titleBtn->currentImage());
  EXPECT_FALSE(spare->titleBtn->currentImage());
  // A type neither tile has: the refused tap must leave the 5 standing, and the later choice of
  // type 0 becomes a visible change.
  brochureShown->show_type = 5;
  chooser->didSelectItem(*chooser->collectionView, {0, 1});
  EXPECT_EQ(toasts(), (std::vector<std::string>{"更多模板正在开发中"}));
  EXPECT_EQ(top(), chooser);
  EXPECT_EQ(brochureShown->show_type, 5);
  chooser->didSelectItem(*chooser->collectionView, {0, 0});
  settle();
  EXPECT_EQ(brochureShown->show_type, 0);
  EXPECT_EQ(brochureShown->show_title, "单列模式");
  EXPECT_EQ(top(), root);
}

// Relies on starting without a stored list, unlike the test before it, which fills the store on
// its first visit.
TEST_F(TemplateChooser, NothingStoredAndAFailingServerShowAnEmptyGrid) {
  http->on("POST", gateway(S::kTemplates.path)).once().fail(-1001);
  openChooser();
  EXPECT_TRUE(chooser->templates.empty());
  EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器请求错误"}));
}

// --- the head

TEST(BrochureHead, TheStyleTableGivesNamesSamplesAndLimits) {
  struct Case {
    std::int64_t type;
    const char *title, *sub, *third;
    // For the title, the second and the third title, in that order.
    std::size_t limits[3];
  };
  const std::vector<Case> cases = {{1, "文艺复古风", "2016", "焕然一新", {5, 7, 7}},
                                   {2, "治愈系新款上架", "春季上新", "全场热卖", {7, 8, 8}},
                                   {3, "潮流商务套装", "冬季", "立即抢购", {7, 11, 10}},
                                   {4, "新年新气象", "2016", "为家人添新衣", {7, 7, 10}},
                                   {0, "", "", "", {7, 7, 10}}};  // any other type keeps the last limits
  // One view for all cases on purpose: type 0 sets no limits of its own, so it must still show the
  // 7, 7, 10 of type 4 before it. The order of the cases matters.
  MZBrochureHeadPreviewView preview({0, 0, 375, 160});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto m = MZBrochureBackgroundModel::backgroundModelWithType(c.type);
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.subTitle, c.sub);
    EXPECT_EQ(m.thirdTitle, c.third);
    preview.setLengthLimitByType(c.type);
    EXPECT_EQ(preview.titleLength, c.limits[0]);
    EXPECT_EQ(preview.subTitleLength, c.limits[1]);
    EXPECT_EQ(preview.thirdTitleLength, c.limits[2]);
  }
  EXPECT_EQ(MZBrochureEditViewController::backgroundName(4), "喜庆中国风");
  EXPECT_EQ(MZBrochureEditViewController::backgroundName(7), "");
}

TEST(BrochureHead, ThePreviewCutsToTheLimitOnWholeCharactersAndKeepsTheWholeText) {
  EXPECT_EQ(MZBrochureHeadPreviewView::shown("一二三四五六", 5), "一二三四五");
  EXPECT_EQ(MZBrochureHeadPreviewView::shown("abc", 5), "abc");
  // An emoji is two units: a cut through it drops it whole.
  EXPECT_EQ(MZBrochureHeadPreviewView::shown("一二三四😀", 5), "一二三四");
  auto model = std::make_shared<MZBrochureBackgroundModel>(MZBrochureBackgroundModel::backgroundModelWithType(1));
  auto shared = std::make_shared<MZBrochureHeadPreviewView>(platform::Rect(0, 0, 375, 160));
  auto& preview = *shared;
  preview.setBrochureBackgroundModel(model);
  // Style 1 draws its titles in vertical views and style 2 in ordinary labels, so one of the two
  // members is set and the other empty.
  ASSERT_TRUE(preview.titleView);
  EXPECT_FALSE(preview.titleLabel);
  preview.updateTitle("一二三四五六七八");
  EXPECT_EQ(*preview.titleView->text(), "一二三四五");
  // The cut is for display alone: the model keeps all eight characters, and the change to style 2,
  // with its limit of 7, can show two more of them.
  EXPECT_EQ(model->title, "一二三四五六七八");
  model->type = 2;
  preview.setBrochureBackgroundModel(model);
  ASSERT_TRUE(preview.titleLabel);
  EXPECT_EQ(preview.titleLabel->text(), "一二三四五六七");
  EXPECT_EQ(preview.subviews().size(), 1u);  // only the new head
}

class HeadEditor : public BrochureScreensTest {
 protected:
  // `name` is the brochure's title, used as the first title when no head is given. `given` is a
  // head set before, which the editor takes as it is. `confirmed` stays empty unless the editor
  // hands a head back.
  std::shared_ptr<MZBrochureBgEditController> openHead(std::optional<std::string> name,
                                                       std::optional<MZBrochureBackgroundModel> given = std::nullopt) {
    auto made = platform::ScreenRegistry::shared().instantiate("BrochureBackground", "brochureBackgroundVC");
    head = std::dynamic_pointer_cast<MZBrochureBgEditController>(*made);
    head->defaultTitle = name;
    head->backgroundModel = given;
    head->confirmBlock = [this](const MZBrochureBackgroundModel& m) { confirmed = m; };
    push(head);
    // Scroll through every row, as a person does, and back to the top.
    auto& table = *head->tableView;
    // Bringing the rows into view has the table lay out their cells, those below the visible part
    // too, before a test reaches for fields in them.
    for (long s = 0; s < table.numberOfSections(); ++s)
      for (long r = 0; r < table.numberOfRows(s); ++r) table.scrollToRow({s, r}, platform::TableScrollPosition::Middle);
    table.scrollToRow({0, 0}, platform::TableScrollPosition::Top);
    return head;
  }
  void tapStyle(std::int64_t type) {
    // A thumbnail carries its style's type as its tag. A failing ASSERT ends this helper alone,
    // and the test goes on after it.
    auto thumb = std::dynamic_pointer_cast<MZBrochureHeadImageView>(head->thumbnailStrip->viewWithTag(type));
    ASSERT_TRUE(thumb);
    thumb->tap();
  }
  std::vector<std::string> fields() const {
    return {head->titleField->text(), head->subTitleField->text(), head->thirdTitleField->text()};
  }
  std::shared_ptr<MZBrochureBgEditController> head;
  std::optional<MZBrochureBackgroundModel> confirmed;
};

TEST_F(HeadEditor, SwitchingStylesGivesSamplesUntilATitleIsTyped) {
  openHead(std::string("春茶"));
  // While this is true, a change of style replaces the sample texts. The brochure's own name is no
  // sample and stays through each change.
  EXPECT_TRUE(head->isDefault);
  EXPECT_EQ(fields(), (std::vector<std::string>{"春茶", "2016", "焕然一新"}));
  tapStyle(3);
  EXPECT_EQ(fields(), (std::vector<std::string>{"春茶", "冬季", "立即抢购"}));
  EXPECT_EQ(head->titleField->placeholder(), "潮流商务套装");
  // Typed behind the sample 冬季, which makes 冬季年. From now on the texts count as the user's, and
  // the next style changes the type but not the fields.
  ASSERT_TRUE(ui::type(*head->subTitleField, "年"));
  EXPECT_FALSE(head->isDefault);
  tapStyle(2);
  EXPECT_EQ(fields(), (std::vector<std::string>{"春茶", "冬季年", "立即抢购"}));
  EXPECT_EQ(head->head().type, 2);
  // Clearing a field stores the style's sample.
  ASSERT_TRUE(ui::eraseText(*head->subTitleField));
  // An empty second title is not stored: the sample of style 2, now selected, takes its place in
  // the head.
  EXPECT_EQ(head->head().subTitle, "春季上新");
  head->saveBrochureBackground();
  settle();
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->type, 2);
  EXPECT_EQ(confirmed->title, "春茶");
}

TEST_F(HeadEditor, NoNameShowsTheSamplesInLightGreyUntilTyping) {
  openHead(std::nullopt);
  EXPECT_EQ(fields(), (std::vector<std::string>{"文艺复古风", "2016", "焕然一新"}));
  EXPECT_EQ(head->titleField->textColor(), platform::Color::rgb255(192, 192, 192));
  // Typing in one field darkens all three, since the samples in the other two now count as chosen
  // texts.
  ASSERT_TRUE(ui::type(*head->thirdTitleField, "!"));
  for (const auto& f : {head->titleField, head->subTitleField, head->thirdTitleField})
    EXPECT_EQ(f->textColor(), platform::Color::rgb255(80, 80, 80));
}

TEST_F(HeadEditor, TitlesStopAtTwelveCharactersWithoutSplittingOne) {
  // Fourteen characters, two above the limit. The limit works on edits, so the text is shown whole
  // at first and is cut to twelve by the next character typed.
  MZBrochureBackgroundModel given{1, "一二三四五六七八九十一二三四", "s", "t"};
  openHead(std::string("x"), given);
  EXPECT_FALSE(head->isDefault);
  // Shown whole until edited.
  EXPECT_EQ(head->titleField->text(), "一二三四五六七八九十一二三四");
  ASSERT_TRUE(ui::type(*head->titleField, "五"));
  EXPECT_EQ(head->titleField->text(), "一二三四五六七八九十一二");
  // The preview has its own shorter limit, five characters for style 1, independent of the twelve
  // in the field.
  EXPECT_EQ(*head->previewImageView->titleView->text(), "一二三四五");
  // Eleven characters leave room for one unit, but the emoji needs two. It is refused whole, and
  // the text stays at eleven.
  head->titleField->setText("一二三四五六七八九十一");
  ASSERT_TRUE(ui::type(*head->titleField, "😀"));
  EXPECT_EQ(head->titleField->text(), "一二三四五六七八九十一");  // never half an emoji
  head->saveBrochureBackground();
  settle();
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->title, "一二三四五六七八九十一");
}

TEST_F(HeadEditor, TheSelectedStyleAgainChangesNothingAndLeavingHandsNothingBack) {
  openHead(std::nullopt, MZBrochureBackgroundModel{4, "a", "b", "c"});
  // The strip opens scrolled, so that the selected style, the fourth, is brought into view.
  EXPECT_DOUBLE_EQ(head->thumbnailStrip->contentOffset().x, 120);
  tapStyle(4);
  EXPECT_EQ(fields(), (std::vector<std::string>{"a", "b", "c"}));
  // Leaving asks first even though nothing was changed, and 确定 then closes the editor without
  // calling confirmBlock.
  head->backAction();
  EXPECT_EQ(alertMessage(), "确定放弃宣传册背景设置？");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_FALSE(confirmed);
}

// What is printed is what is drawn: the strip's heading is a heading (a tap there does nothing),
// the first style's vertical titles are read, and the strip draws its thumbnails only inside itself.
TEST_F(HeadEditor, TheHeadingReadsAsOneTheColumnsAreReadAndTheStripClips) {
  openHead(std::string("春茶"));
  settle();
  const auto text = platform::screen::ScreenText::capture().text();
  EXPECT_NE(text.find("# 选择背景"), std::string::npos) << text;
  // A closing bracket behind the text would mean that the reading lists it as a row one can tap.
  EXPECT_EQ(text.find("选择背景]"), std::string::npos) << "no numbered row: " << text;
  EXPECT_EQ(text.find("(row)"), std::string::npos) << text;
  EXPECT_NE(text.find("焕然一新"), std::string::npos) << "the third column is read: " << text;

  // The strip the table shows (the cell in view holds it).
  std::shared_ptr<platform::ScrollView> strip;
  for (const auto& cell : head->tableView->visibleCells()) {
    if (auto s = std::dynamic_pointer_cast<platform::ScrollView>(cell->contentView()->viewWithTag(1))) strip = s;
  }
  ASSERT_TRUE(strip);
  const platform::Rect shown = strip->convertRect(strip->bounds(), nullptr);
  auto image = ui::keyWindow()->renderImage(1);
  ASSERT_TRUE(image);
  // Beside the strip's right edge, at the thumbnails' height and below them, the row's own ground.
  const int x = static_cast<int>(shown.maxX()) + 5;
  const int below = static_cast<int>(shown.maxY()) - 2;
  // Both scroll positions are tried, because different thumbnails reach across the edges at 0 and
  // at 60.
  for (double offset : {0.0, 60.0}) {
    strip->setContentOffset({offset, 0});
    image = ui::keyWindow()->renderImage(1);
    EXPECT_EQ(image->pixel(x, static_cast<int>(shown.midY())), image->pixel(x, below)) << "right of the strip at " << offset;
    EXPECT_EQ(image->pixel(static_cast<int>(shown.minX()) - 5, static_cast<int>(shown.midY())),
              image->pixel(static_cast<int>(shown.minX()) - 5, below))
        << "left of the strip at " << offset;
  }
}

// The chosen background carries a round mark with a white tick in its top right corner: the
// thumbnail shows at the corners of the mark's box, and white in its middle.
TEST_F(HeadEditor, TheChosenBackgroundIsMarkedByARoundTick) {
  openHead(std::string("春茶"));
  tapStyle(2);
  settle();
  auto thumb = std::dynamic_pointer_cast<MZBrochureHeadImageView>(head->thumbnailStrip->viewWithTag(2));
  ASSERT_TRUE(thumb && thumb->checkImage);
  const auto box = thumb->checkImage->convertRect(thumb->checkImage->bounds(), nullptr);
  const auto shownThumb = thumb->convertRect(thumb->bounds(), nullptr);
  // The mark sits 5 points in from the thumbnail's right and top edges, measured in window
  // coordinates.
  EXPECT_DOUBLE_EQ(box.maxX(), shownThumb.maxX() - 5);
  EXPECT_DOUBLE_EQ(box.y(), shownThumb.y() + 5);
  // The thumbnail's own picture under the box, with the mark hidden a moment: its art is not flat.
  thumb->checkImage->setHidden(true);
  const auto bare = ui::keyWindow()->renderImage(2);
  thumb->checkImage->setHidden(false);
  auto image = ui::keyWindow()->renderImage(2);
  ASSERT_TRUE(image && bare);
  // The pictures have two pixels to the point, hence the factor 2 on coordinates given in points.
  const auto at = [&](double x, double y) { return image->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  const auto under = [&](double x, double y) { return bare->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  // Half a point inside each corner of the box. A square mark would cover these points; a round
  // one leaves them free.
  for (const auto& [x, y] : {std::pair{box.x() + 0.5, box.y() + 0.5}, std::pair{box.maxX() - 0.5, box.y() + 0.5},
                             std::pair{box.x() + 0.5, box.maxY() - 0.5}, std::pair{box.maxX() - 0.5, box.maxY() - 0.5}})
    EXPECT_EQ(at(x, y), under(x, y)) << "a corner of the mark's box at " << x << "," << y;
  bool white = false;
  // Steps of half a point visit each pixel at this scale. The margin of 4 points keeps the search
  // within the disc, so white outside the mark cannot pass for the tick.
  for (double x = box.x() + 4; x < box.maxX() - 4; x += 0.5)
    for (double y = box.y() + 4; y < box.maxY() - 4; y += 0.5) white = white || at(x, y) == platform::Color::whiteColor();
  EXPECT_TRUE(white) << "the tick";
  // Three points below the top of the box lies above the tick and inside the disc.
  EXPECT_EQ(at(box.midX(), box.y() + 3), platform::Color::rgb255(255, 80, 80)) << "the mark's disc";
}

TEST_F(HeadEditor, TheKeyboardGivesTheTableItsHeightAsBottomInsetUntilItHides) {
  openHead(std::string("春茶"));
  const double keyboard = platform::Screen::main().keyboardFrame().height();
  // With a keyboard of height 0 the insets below would match without the table having done
  // anything.
  ASSERT_GT(keyboard, 0);
  ASSERT_TRUE(ui::type(*head->thirdTitleField, "新"));
  // Lets the keyboard's animation run to its end before the insets are read; the same is done once
  // it hides.
  ui::advance(platform::Keyboard::kAnimationDuration);
  EXPECT_EQ(head->tableView->contentInset(), (platform::EdgeInsets{0, 0, keyboard, 0}));
  EXPECT_EQ(head->tableView->scrollIndicatorInsets(), (platform::EdgeInsets{0, 0, keyboard, 0}));
  ASSERT_TRUE(ui::pressReturn(*head->thirdTitleField));
  ui::advance(platform::Keyboard::kAnimationDuration);
  EXPECT_FALSE(head->thirdTitleField->isFirstResponder());
  EXPECT_EQ(head->tableView->contentInset(), platform::EdgeInsets{});
  EXPECT_EQ(head->tableView->scrollIndicatorInsets(), platform::EdgeInsets{});
}

TEST_F(HeadEditor, StyleOnesColumnsUseTheOldHeitiBeforeSystemNineAndTheSystemFontFromIt) {
  // The version belongs to the whole application, so it is kept here and put back at the end for
  // the tests that follow.
  const std::string version = platform::Application::shared().systemVersion();
  struct Case {
    const char* version;
    platform::Font title, other;
  };
  // The older version gives the title 20 points and the other columns 14; from 9.0 on, all three
  // share the system font at 14.
  for (const auto& c : {Case{"8.4", platform::Font::named("STHeitiSC-Medium", 20), platform::Font::named("STHeitiSC-Medium", 14)},
                        Case{"9.0", platform::Font::system(14), platform::Font::system(14)}}) {
    SCOPED_TRACE(c.version);
    platform::Application::shared().setSystemVersion(c.version);
    openHead(std::nullopt, MZBrochureBackgroundModel{1, "a", "b", "c"});
    const auto& preview = *head->previewImageView;
    ASSERT_TRUE(preview.titleView && preview.subTitleView && preview.thirdTitleView);
    EXPECT_EQ(preview.titleView->font(), c.title);
    EXPECT_EQ(preview.subTitleView->font(), c.other);
    EXPECT_EQ(preview.thirdTitleView->font(), c.other);
    nav->popToRootViewController(false);
    settle();
  }
  platform::Application::shared().setSystemVersion(version);
}

// --- the created screen and the preview

TEST(CreatedScreen, ShareButtonsSitInFourEqualColumns) {
  // The outer buttons stand 18.5 points from the edges, so the step is (375 - 2 * 18.5 - 66) / 3 =
  // 90.67, giving 109.17, 199.83 and 290.5. The second row begins at 173, which is 74 + 79 and a
  // gap of 20.
  const double xs[] = {18.5, 109.1666667, 199.8333333, 290.5};
  for (int i = 0; i < 8; ++i) {
    const auto f = MZCreateBrochureSuccessViewController::shareButtonFrame(375, i);
    EXPECT_NEAR(f.x(), xs[i % 4], 1e-6) << i;
    EXPECT_DOUBLE_EQ(f.y(), i < 4 ? 74 : 173) << i;
    EXPECT_DOUBLE_EQ(f.width(), 66);
    EXPECT_DOUBLE_EQ(f.height(), 79);
  }
  EXPECT_NEAR(375 - (MZCreateBrochureSuccessViewController::shareButtonFrame(375, 3).x() + 66), 18.5, 1e-9);
}

class Created : public BrochureScreensTest {
 protected:
  // Returns the screen without pushing it, because one test needs it inside a navigation of its
  // own.
  std::shared_ptr<MZCreateBrochureSuccessViewController> make() {
    auto made = platform::ScreenRegistry::shared().instantiate("CreateBrochureSuccess", "createBrochureSuccessVC");
    auto screen = std::dynamic_pointer_cast<MZCreateBrochureSuccessViewController>(*made);
    screen->brochure = std::make_shared<MZBrochureModel>(model(9));
    return screen;
  }
};

TEST_F(Created, CloseGoesBackToTheListOrDismissesTheWholeNavigation) {
  // Without once(), since the list reads page 1 when it is pushed and again when closing brings it
  // back.
  http->on("POST", gateway(S::kList.path)).json(listReply(1, 1));
  auto list = std::dynamic_pointer_cast<MZBrochuresViewConrtoller>(
      *platform::ScreenRegistry::shared().instantiate("MZBrochureList", "brochureVC"));
  push(list);
  // A plain screen between the list and the created one: closing must look for the list in the
  // stack, not just go back one step.
  push(std::make_shared<platform::ViewController>());
  auto created = make();
  push(created);
  EXPECT_EQ(created->title(), "创建成功");
  ASSERT_TRUE(ui::tapButton("关闭"));
  settle();
  EXPECT_EQ(top(), list);

  // Presented without a list: "关闭" dismisses the whole navigation.
  auto host = std::make_shared<platform::ViewController>();
  push(host);
  auto other = make();
  // This navigation holds the created screen alone. With no list to return to, the host must end
  // up with nothing presented.
  auto presented = platform::NavigationController::make(other);
  host->presentViewController(presented, false);
  settle();
  other->dismissViewController();
  settle();
  EXPECT_FALSE(host->presentedViewController());
}

TEST_F(Created, TheShareCellNamesTheBrochureAndHoldsEightButtonsOnce) {
  stubSharing();
  stubPage("/b/9", "册9");
  auto created = make();
  push(created);
  auto cell = created->cellForRow(*created->tableView, {0, 0});
  auto label = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(99));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "“册9”宣传册创建成功");
  // A cell is set up again whenever the table reuses it. A further call must add nothing, or the
  // count below would exceed eight.
  created->initShareViewUI(*cell->contentView());
  long buttons = 0;
  for (const auto& sub : cell->contentView()->subviews()) buttons += std::dynamic_pointer_cast<platform::Button>(sub) ? 1 : 0;
  EXPECT_EQ(buttons, 8);
  EXPECT_EQ(created->titleArray[5], "发送给客户");
  created->shareBrochure(0);
  const auto& share = MZShareController::shareInstance().requests().back();
  // The colon here is the full-width one, whereas the list's share title has the ASCII colon: the
  // two screens word their titles separately.
  EXPECT_EQ(share.title, "发现一批好货： 册9");
  EXPECT_EQ(share.url, "http://m.example/b/9");
  // Opened from here the brochure is just shown: without editing, the bar of buttons is hidden and
  // takes no height from the page.
  ASSERT_TRUE(ui::selectRow(*created->tableView, {1, 0}));
  settle();
  auto preview = std::dynamic_pointer_cast<MZBrochurePreviewController>(top());
  ASSERT_TRUE(preview);
  EXPECT_FALSE(preview->editable);
  EXPECT_EQ(preview->bottomViewHeight, 0);
  EXPECT_TRUE(preview->bottomView->isHidden());
}

TEST_F(BrochureList, ThePreviewLoadsOnlyTheFirstRequestOfEachAppearanceAndDeletes) {
  stubPage("/b/1", "春茶上新");
  answers(listReply(1, 1));
  open();
  MZBrochureScreens::pushPreview(*list, list->brochureList().front(), true);
  settle();
  auto preview = std::dynamic_pointer_cast<MZBrochurePreviewController>(top());
  ASSERT_TRUE(preview);
  // Opened as editable, so the bar takes 40 points; from the created screen it takes 0.
  EXPECT_EQ(preview->bottomViewHeight, 40);
  EXPECT_FALSE(preview->bottomView->isHidden());
  EXPECT_FALSE(preview->openJSBridge());
  platform::HttpRequest link;
  link.url = "http://m.example/goods/1";
  // isFirst tells whether the page's own request is still to come. Set by hand, it lets the policy
  // be asked without a real load: false refuses, true lets one request through, and the one after
  // that is refused again.
  preview->isFirst = false;
  EXPECT_FALSE(preview->webViewShouldStartLoadWithRequest(*preview->webview(), link, platform::WebViewNavigationType::LinkClicked));
  preview->viewWillAppear(false);
  preview->webview()->stopLoading();
  preview->isFirst = true;
  EXPECT_TRUE(preview->webViewShouldStartLoadWithRequest(*preview->webview(), link, platform::WebViewNavigationType::Other));
  EXPECT_FALSE(preview->webViewShouldStartLoadWithRequest(*preview->webview(), link, platform::WebViewNavigationType::LinkClicked));

  ASSERT_TRUE(ui::tap(*preview->deleteBtn));
  EXPECT_EQ(alertMessage(), "确定要删除这个宣传册吗");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  EXPECT_TRUE(sent(S::kDelete.path).empty());
  // The number 1 counts as success here, as the boolean true does in the editor's test.
  http->on("POST", gateway(S::kDelete.path)).once().json({{"response", {{"is_success", 1}}}});
  // The list appears again after the delete and asks for page 1, so its reply must be ready before
  // the button is pressed.
  answers(listReply(1, 0));
  ASSERT_TRUE(ui::tap(*preview->deleteBtn));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"删除成功"}));
  EXPECT_EQ(top(), list);
}

// A page longer than the screen: its lines run down to the bar of buttons, where they stop; none is
// drawn under 编辑, 删除 or 分享.
TEST_F(BrochureList, ALongPageEndsAboveTheBarOfButtons) {
  // Forty paragraphs make the page longer than the screen, so that text would run under the bar if
  // the web view reached that far.
  std::string body;
  for (int i = 1; i <= 40; ++i) body += "<p>商品" + std::to_string(i) + "</p>";
  http->on("GET", "/b/1").reply(200, "text/html; charset=utf-8", "<html><head><title>春茶上新</title></head><body>" + body + "</body></html>");
  answers(listReply(1, 1));
  open();
  MZBrochureScreens::pushPreview(*list, list->brochureList().front(), true);
  settle();
  auto preview = std::dynamic_pointer_cast<MZBrochurePreviewController>(top());
  ASSERT_TRUE(preview);
  const auto reading = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  ASSERT_TRUE(reading.contains("商品1")) << reading.text();
  ASSERT_TRUE(reading.find("编辑")) << reading.text();
  // The reading is taken with its comparison checks on, and no warning may come of it.
  EXPECT_TRUE(reading.warnings.empty()) << ::testing::PrintToString(reading.warnings);
  const auto page = preview->webview()->convertRectToWindow(preview->webview()->bounds());
  const auto bar = preview->bottomView->convertRectToWindow(preview->bottomView->bounds());
  // The page must stop exactly where the bar begins, and the bar must end at the bottom of the
  // screen: neither overlap nor gap.
  EXPECT_EQ(page.maxY(), bar.minY());
  EXPECT_EQ(bar.maxY(), platform::Screen::main().bounds().height());
}

}  // namespace
}  // namespace brochuretest
