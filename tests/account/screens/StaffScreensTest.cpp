/*
 * Drives the staff screens against scripted gateway replies: the admin list, one admin's detail
 * with its level change and removal, the form that adds an admin, and the card opened from the
 * chat. The fixture scripts the list and the signed-in admin's own record, then pushes the list.
 * Tests tap rows and buttons, answer alerts, settle, and compare the sent parameters, the toasts,
 * the top screen and the rows. A ScriptedHttp made inside a test answers in place of the fixture's
 * while it lives. The right to edit sits in the shared MZShopRights and outlives one screen, so
 * tests set it or script the reply that decides it.
 */
#include <gtest/gtest-spi.h>

#include <optional>

#include "account/MZShopRights.h"
#include "account/screens/MZAddAdminViewController.h"
#include "account/screens/MZAdminDetailController.h"
#include "account/screens/MZAdminInfoCell.h"
#include "account/screens/MZAdminInfoViewController.h"
#include "account/screens/MZAdminLevelView.h"
#include "account/screens/MZAdminListViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/account/screens/ProfileScreenTestSupport.h"
#include "tests/support/SessionSupport.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using nlohmann::json;
using profiletest::gw;
using profiletest::kSelfId;
namespace ui = mztest::ui;

json admin(std::int64_t id, std::int64_t level, const std::string& nick, const std::string& account) {
  return {{"avatar", "http://img/a" + std::to_string(id) + ".png"},
          {"account", account},
          {"account_id", id},
          {"level", level},
          {"nick_name", nick},
          {"qq", "1000" + std::to_string(id)},
          {"created", "2016-05-01"},
          {"creater", "boss"}};
}

// An empty vector still gives an "admins" array, so it stands for a shop without admins and not
// for a malformed reply.
json listReply(std::vector<json> admins) { return {{"response", {{"admins", admins}}}}; }
// Answers the read of the signed-in admin's own record. Only the level varies, and the level
// decides the right to edit.
json selfReply(std::int64_t level) { return {{"response", {{"admin", admin(kSelfId, level, "me", "13800000000")}}}}; }
// With false this is a well-formed refusal that carries no message, so the screens have to fall
// back on their general error text.
json flagReply(bool ok) { return {{"response", {{"is_success", ok}}}}; }
// The screens toast msg as it stands, so a text used nowhere else shows that the toast came from
// this reply.
json serverError(const std::string& msg) { return {{"error_response", {{"code", 50001}, {"msg", msg}}}}; }

// Adds the steps the staff tests share to the profile fixture. The row helpers work in section 0,
// the list's section of admins.
class StaffScreensTest : public profiletest::ProfileScreenTest {
 protected:
  // Opens the staff list with the given admins, the signed-in admin at `selfLevel`.
  std::shared_ptr<MZAdminListViewController> openList(std::vector<json> admins, std::int64_t selfLevel = 1) {
    // Both replies have to be scripted before the push, because showing the list is what asks for
    // them.
    http->on("POST", gw("mzv.shop.admins/1.0.0/get")).json(listReply(std::move(admins)));
    http->on("POST", gw("mzv.shop.admin/1.0.0/get")).json(selfReply(selfLevel));
    auto made = platform::ScreenRegistry::shared().instantiate("ShopManager", "adminList");
    EXPECT_TRUE(made);
    auto list = std::dynamic_pointer_cast<MZAdminListViewController>(*made);
    push(list);
    return list;
  }
  // Gives null when the cell is of another type. A null cell stays null through the cast, so a
  // test can assert on the result.
  std::shared_ptr<MZAdminInfoCell> row(const MZAdminListViewController& list, long r) {
    return std::dynamic_pointer_cast<MZAdminInfoCell>(list.tableView->cellForRow({0, r}));
  }
  // Selects the row and lets the transition finish, since top() must already be the detail when it
  // is read. The result is null if another kind of screen came up.
  std::shared_ptr<MZAdminInfoViewController> openDetail(MZAdminListViewController& list, long r) {
    EXPECT_TRUE(ui::selectRow(*list.tableView, {0, r}));
    settle();
    return std::dynamic_pointer_cast<MZAdminInfoViewController>(top());
  }
};

// The three records cover the ways a row can be filled: a nickname beside an account, a nickname
// equal to the account, and no nickname at all. They also cover the three levels, of which only
// level 1 shows the tag.
TEST_F(StaffScreensTest, ListShowsEachAdminOnceWithTheSeniorTag) {
  auto list = openList({admin(1, 1, "老王", "13811111111"), admin(2, 0, "13822222222", "13822222222"),
                        admin(3, 2, "", "13833333333")});
  EXPECT_FALSE(hudVisible());
  ASSERT_EQ(list->tableView->numberOfRows(0), 3);
  struct Case {
    long row;
    std::string name, account;
    double tagAlpha;
  };
  const std::vector<Case> cases = {
      {0, "老王", "13811111111", 1},
      {1, "13822222222", "", 0},  // the nickname is the account: shown once
      {2, "", "13833333333", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    auto cell = row(*list, c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLb->text(), c.name);
    EXPECT_EQ(cell->accountLb->text(), c.account);
    EXPECT_EQ(cell->tagImageView->alpha(), c.tagAlpha);
    // The tag is seen: a red badge at the row's end, for the senior admin alone.
    const auto drawn = cell->renderImage(2);
    const auto tag = cell->tagImageView->frame();
    // The drawing has two pixels to a point, so point positions are doubled. The sample lies 2
    // points inside the tag's left edge at half its height: a tag at x 300 with its middle at y 30
    // is read at pixel (604, 60).
    const auto badge = drawn->pixel(static_cast<int>((tag.x() + 2) * 2), static_cast<int>(tag.midY() * 2));
    // Checks both directions: the pixel must be the badge's red for the senior admin and must not
    // be that red in the other rows. An alpha of 1 on a tag hidden behind something else would
    // fail here.
    EXPECT_EQ(badge == platform::Color::rgb255(255, 80, 80), c.tagAlpha == 1);
    EXPECT_EQ(cell->nameLb->textColor(), platform::Color::rgb255(80, 80, 80));
  }
  EXPECT_EQ(images->requests().at(0), "http://img/a1.png!160x160.jpg");
  auto requests = requestsTo(gw("mzv.shop.admin/1.0.0/get"));
  ASSERT_EQ(requests.size(), 1u);
  // The read of the right is for the signed-in admin, account 42, and not for one of the rows 1, 2
  // or 3.
  EXPECT_EQ(requests[0].parameters().at("account_id"), "42");
}

// The button depends on a fresh read of the signed-in admin's level. Neither a right left over in
// MZShopRights nor the admin's own row in the list may stand in for it.
TEST_F(StaffScreensTest, OnlyASeniorAdminGetsTheAddButton) {
  struct Case {
    const char* name;
    std::int64_t selfLevel;
    bool permissionFails;
    bool addButton;
  };
  // In the last case both the leftover right and the list row say senior, yet the button must be
  // missing because the read itself failed.
  const std::vector<Case> cases = {
      {"senior", 1, false, true},
      {"ordinary", 0, false, false},
      {"customer service", 2, false, false},
      {"senior, but the refresh fails", 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one turn of the loop, so the replies of one case cannot answer the next.
    mztest::ScriptedHttp local;
    // Starts each case as a senior admin. Without this the cases that expect no button could pass
    // just because no right had been set.
    MZShopRights::shared().adminRecordRead(1);  // what an earlier screen left behind
    local->on("POST", gw("mzv.shop.admins/1.0.0/get")).json(listReply({admin(kSelfId, c.selfLevel, "me", "138")}));
    if (c.permissionFails) {
      local->on("POST", gw("mzv.shop.admin/1.0.0/get")).json(serverError("权限读取失败"));
    } else {
      local->on("POST", gw("mzv.shop.admin/1.0.0/get")).json(selfReply(c.selfLevel));
    }
    auto list = MZAdminListViewController::make();
    push(list);
    auto item = list->navigationItem().rightBarButtonItem();
    EXPECT_EQ(static_cast<bool>(item), c.addButton);
    if (item) {
      EXPECT_EQ(item, list->addBtn);
    }
    auto shown = toasts();
    if (c.permissionFails) {
      EXPECT_EQ(shown, std::vector<std::string>{"权限读取失败"});
    }
    // The next case must push its list onto the root again and not onto this one.
    nav->popToRootViewController(false);
  }
}

// Covers a list without rows for two different reasons: a good reply with no admins, which shows a
// notice, and a failed or unreadable reply, which shows a toast.
TEST_F(StaffScreensTest, EmptyListShowsTheIndicatorAndAFailedLoadSaysWhy) {
  auto list = openList({});
  // The indicator belongs to the shared loader and not to the list, so being on screen is not
  // enough: its superview has to be this list's view.
  auto indicator = MZViewControllerLoader::sharedInstance().emptyIndicator();
  ASSERT_TRUE(indicator->superview());
  EXPECT_EQ(indicator->superview(), list->view());
  auto texts = ui::visibleTexts(indicator);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "没有任何管理员"), texts.end()) << ::testing::PrintToString(texts);

  // The first admin added takes the notice away.
  {
    mztest::ScriptedHttp added;
    // The reply carries the whole new record, and the list takes its row from that.
    added->on("POST", gw("mzv.shop.admin/1.0.0/add")).json({{"response", {{"admin", admin(9, 0, "新人", "13900000001")}}}});
    ASSERT_TRUE(ui::tap(*list->navigationItem().rightBarButtonItem()));
    settle();
    auto add = std::dynamic_pointer_cast<MZAddAdminViewController>(top());
    ASSERT_TRUE(add);
    ui::type(*add->accountTxt, "13900000001");
    ASSERT_TRUE(ui::tap(*add->addBtn));
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"增加成功"});
  }
  // The scripted list reply is still empty, so this one row can only come from the added record.
  // Loading the list again would give 0.
  EXPECT_EQ(list->tableView->numberOfRows(0), 1);
  EXPECT_FALSE(indicator->superview());
  nav->popToRootViewController(false);

  struct Case {
    json reply;
    const char* toast;
  };
  // A server error shows its own message. A reply without the expected keys, or with one record
  // that cannot be mapped, shows the general text.
  const std::vector<Case> cases = {
      {serverError("店铺不存在"), "店铺不存在"},
      {json{{"unexpected", 1}}, "服务器请求错误"},
      // A record without "creater" does not map; the rows before it are not shown either.
      {listReply({admin(1, 0, "a", "1"), json{{"account", "2"}, {"account_id", 2}}}), "服务器请求错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toast);
    mztest::ScriptedHttp local;
    local->on("POST", gw("mzv.shop.admins/1.0.0/get")).json(c.reply);
    local->on("POST", gw("mzv.shop.admin/1.0.0/get")).json(selfReply(1));
    auto failed = MZAdminListViewController::make();
    push(failed);
    // The loading HUD has to go on the failing path too, or it would cover the screen for good.
    EXPECT_FALSE(hudVisible());
    EXPECT_EQ(failed->tableView->numberOfRows(0), 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    nav->popToRootViewController(false);
  }
}

// Editing takes two things at once: the right of a senior admin, and a record that is not one's
// own. The level of the record shown does not matter, as a senior may edit another senior.
TEST_F(StaffScreensTest, EditButtonsOnlyForASeniorAdminOnSomeoneElse) {
  struct Case {
    const char* name;
    bool canEdit;
    std::int64_t recordId;
    bool buttons;
  };
  const std::vector<Case> cases = {
      {"senior on another senior", true, 5, true},
      {"senior on their own record", true, kSelfId, false},
      {"ordinary on another", false, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Recording level 1 grants the right and level 0 takes it away, which also clears what the
    // previous case left in the shared object.
    MZShopRights::shared().adminRecordRead(c.canEdit ? 1 : 0);
    auto detail = std::make_shared<MZAdminInfoViewController>();
    // The record is handed over before the push, since the screen fills its fields from it when it
    // opens. No list stands behind this detail.
    detail->admin = std::make_shared<MZAdminModel>(*MZAdminModel::fromDictionary(admin(c.recordId, 1, "", "13855555555")));
    push(detail);
    EXPECT_EQ(detail->nickNameTxt->text(), "13855555555");  // no nickname: the account stands in
    EXPECT_EQ(detail->accountTxt->text(), "");
    EXPECT_EQ(detail->levelTxt->text(), "高级管理员");
    for (const auto& button : {detail->editLevelBtn, detail->deleteBtn}) {
      if (c.buttons) {
        EXPECT_TRUE(ui::tap(*button));
        // The first button's question has to be closed before the next button is tapped.
        // Cancelling must also send nothing, which the request count below checks.
        EXPECT_TRUE(ui::pressAlertButton("取消"));
      } else {
        // ui::tap reports a test failure when a button cannot be reached. The macro turns that
        // round: it passes only if the tap fails exactly once with this text, so the button has to
        // be clear and not merely without effect.
        EXPECT_NONFATAL_FAILURE(ui::tap(*button), "is out of reach: it is clear");
      }
    }
    settle();
    EXPECT_TRUE(http->requests().size() <= 2u);  // nothing beyond what the list setup asked
    nav->popToRootViewController(false);
  }
}

// Follows one record, level 0 at first, through an accepted change to 2 and a refused change to 1.
// The detail and the list must agree after each, and the refusal must return to 2, not to the 0 it
// opened with.
TEST_F(StaffScreensTest, LevelChangeShowsInTheDetailAndTheListAndARefusalPutsTheOldLevelBack) {
  auto list = openList({admin(7, 0, "小李", "13877777777")});
  auto detail = openDetail(*list, 0);
  ASSERT_TRUE(detail);

  // Customer service is accepted.
  http->on("POST", gw("mzv.shop.admin/1.0.0/update")).json(flagReply(true));
  ASSERT_TRUE(ui::tap(*detail->editLevelBtn));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  // The message is the title with blank lines that make room for the levels.
  EXPECT_EQ(alert->message.find_first_not_of('\n', std::string("选择权限").size()), std::string::npos);
  // rfind with position 0 can match only at the very start. With the check above, the message is
  // the title followed by nothing but newlines.
  EXPECT_EQ(alert->message.rfind("选择权限", 0), 0u);
  auto levelView = ui::findFirst<MZAdminLevelView>(ui::topViewController()->view());
  ASSERT_TRUE(levelView);
  // Drawn in the alert's box, under its first line and above its buttons, not on the dimmed screen.
  auto chooser = std::dynamic_pointer_cast<platform::AlertController>(ui::topViewController());
  ASSERT_TRUE(chooser);
  // Converting to nullptr gives window coordinates. The box and the level view have different
  // parents, so their own frames could not be compared.
  const platform::Rect box = chooser->alertBox()->convertRect(chooser->alertBox()->bounds(), nullptr);
  const platform::Rect levels = levelView->convertRect(levelView->bounds(), nullptr);
  // The overlap equals the level view only when that view lies wholly inside the box. A view
  // reaching from 20 to 120 in a box that ends at 100 would overlap from 20 to 100 and fail.
  EXPECT_EQ(box.intersection(levels), levels) << "in " << box;
  for (const auto& s : chooser->alertBox()->subviews()) {
    if (auto button = std::dynamic_pointer_cast<platform::Button>(s)) EXPECT_GE(ui::windowTop(*button), levels.maxY()) << button->currentTitle();
  }
  // A choice's mark has the tag of its button plus 100, so button 3 has mark 103. Button n stands
  // for level n - 1: mark 101 is level 0. The view is captured by reference, so the lambda follows
  // a later assignment to levelView.
  auto marked = [&levelView](long tag) { return std::dynamic_pointer_cast<platform::ImageView>(levelView->viewWithTag(tag))->isHighlighted(); };
  EXPECT_TRUE(marked(101));  // the current level is marked
  // Button 3 is customer service, sent as level 2 below.
  ASSERT_TRUE(ui::tap(*std::dynamic_pointer_cast<platform::Button>(levelView->viewWithTag(3))));
  EXPECT_TRUE(marked(103));
  EXPECT_FALSE(marked(101));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  auto sent = requestsTo(gw("mzv.shop.admin/1.0.0/update"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("account_id"), "7");
  EXPECT_EQ(sent[0].parameters().at("level"), "2");
  EXPECT_EQ(sent[0].parameters().at("operator_id"), "42");
  EXPECT_EQ(toasts(), std::vector<std::string>{"权限更新成功"});
  EXPECT_EQ(detail->levelTxt->text(), "客服");
  // The list's own model must hold the new level without being loaded again, since its reply was
  // scripted once with level 0.
  EXPECT_EQ(list->viewModel->adminList().at(0)->level, 2);

  // Senior admin is refused: the record goes back to customer service.
  mztest::ScriptedHttp refused;
  // Answers before the accepting reply scripted on the fixture earlier, which would otherwise let
  // this change through.
  refused->on("POST", gw("mzv.shop.admin/1.0.0/update")).json(flagReply(false));
  ASSERT_TRUE(ui::tap(*detail->editLevelBtn));
  // The second tap opens a new alert with a level view of its own, so the pointer from the first
  // alert must be replaced.
  levelView = ui::findFirst<MZAdminLevelView>(ui::topViewController()->view());
  ASSERT_TRUE(ui::tap(*std::dynamic_pointer_cast<platform::Button>(levelView->viewWithTag(2))));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  // The refusal has no message of its own, hence the general text.
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  EXPECT_EQ(detail->levelTxt->text(), "客服");
  EXPECT_EQ(detail->tagImageView->alpha(), 0);
  EXPECT_EQ(list->viewModel->adminList().at(0)->level, 2);

  nav->popViewController(false);
  settle();
  // The cell is fetched again after going back, so this checks the row as the list now draws it
  // and not only the model.
  EXPECT_EQ(row(*list, 0)->tagImageView->alpha(), 0);
}

// With system version "7.1" the question comes as an AlertView, where the test above finds an
// AlertController. The request and the toast at the end are the same.
TEST_F(StaffScreensTest, OlderSystemsPickTheLevelInAnAlertView) {
  platform::Application::shared().setSystemVersion("7.1");
  auto list = openList({admin(7, 0, "小李", "13877777777")});
  auto detail = openDetail(*list, 0);
  http->on("POST", gw("mzv.shop.admin/1.0.0/update")).json(flagReply(true));
  ASSERT_TRUE(ui::tap(*detail->editLevelBtn));
  auto alerts = platform::AlertView::visibleAlertViews();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "选择权限");
  // Confirming without a choice sends the level it had.
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  auto sent = requestsTo(gw("mzv.shop.admin/1.0.0/update"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("level"), "0");
  EXPECT_EQ(toasts(), std::vector<std::string>{"权限更新成功"});
}

// A refused removal must change nothing, and an accepted one must return to the list without the
// row. The second row is removed, so dropping the first by mistake would show.
TEST_F(StaffScreensTest, RemovingAnAdminAsksThenDropsTheRow) {
  auto list = openList({admin(7, 0, "小李", "13877777777"), admin(8, 2, "小张", "13888888888")});
  auto detail = openDetail(*list, 1);
  // An optional lets the test end one script and start the next at a chosen point, which a plain
  // local could do only at the end of a block.
  std::optional<mztest::ScriptedHttp> phase;
  phase.emplace();
  (*phase)->on("POST", gw("mzv.shop.admin/1.0.0/delete")).json(serverError("不能删除"));
  ASSERT_TRUE(ui::tap(*detail->deleteBtn));
  auto sheet = ui::visibleAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "确定要删除这个管理员吗");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"不能删除"});
  // The refusal leaves the detail open, so the same button can be tapped again for the second
  // attempt.
  EXPECT_EQ(top(), detail);

  phase.reset();
  phase.emplace();
  (*phase)->on("POST", gw("mzv.shop.admin/1.0.0/delete")).json(flagReply(true));
  ASSERT_TRUE(ui::tap(*detail->deleteBtn));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"删除管理员成功"});
  // The screen closes itself on success: no back tap is made here.
  EXPECT_EQ(top(), list);
  ASSERT_EQ(list->tableView->numberOfRows(0), 1);
  EXPECT_EQ(row(*list, 0)->nameLb->text(), "小李");
  // This script was made for the second attempt, so the refused request is not counted.
  auto sent = (*phase)->requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("account_id"), "8");
}

// Goes through the form in the order a user might: rejected accounts, a refusal by the server,
// then success with the same input.
TEST_F(StaffScreensTest, AddingChecksTheAccountSendsTheCheckedLevelAndPutsTheAdminFirst) {
  auto list = openList({admin(7, 0, "小李", "13877777777")});
  ASSERT_TRUE(list->navigationItem().rightBarButtonItem());
  ASSERT_TRUE(ui::tap(*list->navigationItem().rightBarButtonItem()));
  settle();
  auto add = std::dynamic_pointer_cast<MZAddAdminViewController>(top());
  ASSERT_TRUE(add);
  // Section 1 holds the levels. Row 0, senior admin, is checked when the form opens.
  EXPECT_EQ(add->tableView()->cellForRow({1, 0})->accessoryType(), platform::CellAccessory::Checkmark);

  // One empty account and one of 12 characters, a digit longer than the one accepted further down.
  for (const char* account : {"", "138000000001"}) {
    SCOPED_TRACE(account);
    // The form keeps a rejected account, so the old text must go before new text is typed.
    ui::eraseText(*add->accountTxt);
    ui::type(*add->accountTxt, account);
    ASSERT_TRUE(ui::tap(*add->addBtn));
    EXPECT_EQ(toasts(), std::vector<std::string>{"请输入正确的帐号"});
  }
  // Gives a request started by the taps time to go out. Without it the check for none could pass
  // too early.
  mztest::settle();
  EXPECT_TRUE(requestsTo(gw("mzv.shop.admin/1.0.0/add")).empty());

  // A refusal keeps the form as it was.
  std::optional<mztest::ScriptedHttp> phase;
  phase.emplace();
  (*phase)->on("POST", gw("mzv.shop.admin/1.0.0/add")).json(serverError("帐号不存在"));
  ui::eraseText(*add->accountTxt);
  ui::type(*add->accountTxt, "13900000001");  // 11 characters
  // Row 2 is customer service, which levelForRow turns into code 2.
  ASSERT_TRUE(ui::selectRow(*add->tableView(), {1, 2}));
  ASSERT_TRUE(ui::tap(*add->addBtn));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"帐号不存在"});
  EXPECT_EQ(top(), add);
  EXPECT_EQ(add->accountTxt->text(), "13900000001");
  EXPECT_EQ(add->tableView()->cellForRow({1, 2})->accessoryType(), platform::CellAccessory::Checkmark);
  // The mark has moved and not been added: the row checked at first must be clear again.
  EXPECT_EQ(add->tableView()->cellForRow({1, 0})->accessoryType(), platform::CellAccessory::None);

  // Tapping the account row does not change the level.
  ui::selectRow(*add->tableView(), {0, 0});
  phase.reset();
  phase.emplace();
  (*phase)->on("POST", gw("mzv.shop.admin/1.0.0/add"))
      .json({{"response", {{"admin", admin(9, 2, "新人", "13900000001")}}}});
  ASSERT_TRUE(ui::tap(*add->addBtn));
  settle();
  auto sent = (*phase)->requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("account"), "13900000001");
  // Still 2 from the row chosen before the refusal, so neither the refusal nor the tap on the
  // account row has reset it.
  EXPECT_EQ(sent[0].parameters().at("level"), "2");
  EXPECT_EQ(toasts(), std::vector<std::string>{"增加成功"});
  EXPECT_EQ(top(), list);
  ASSERT_EQ(list->tableView->numberOfRows(0), 2);
  // The new admin stands before the one loaded earlier, so the list grows at its top.
  EXPECT_EQ(row(*list, 0)->nameLb->text(), "新人");
}

// The removal has to reach the list even when its detail has been left before the reply arrives.
TEST_F(StaffScreensTest, ARemovalThatEndsAfterBackStillDropsTheRow) {
  auto list = openList({admin(7, 0, "小李", "13877777777"), admin(8, 2, "小张", "13888888888")});
  auto detail = openDetail(*list, 1);
  mztest::ScriptedHttp held;
  // hold() keeps the reply back until releaseHeld(), which leaves time to go back while the
  // request is under way.
  held->on("POST", gw("mzv.shop.admin/1.0.0/delete")).json(flagReply(true)).hold();
  ASSERT_TRUE(ui::tap(*detail->deleteBtn));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  ASSERT_TRUE(ui::tapBack(*nav));
  settle();
  // Lets go of the test's own pointer, so that the test does not keep the detail alive for the
  // reply.
  detail.reset();
  EXPECT_EQ(top(), list);
  held->releaseHeld();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"删除管理员成功"});
  ASSERT_EQ(list->tableView->numberOfRows(0), 1);
  EXPECT_EQ(row(*list, 0)->nameLb->text(), "小李");
  // The late success must not pop a second time, as the detail it would close is already gone.
  EXPECT_EQ(top(), list);
}

// Two admins may have equal fields, so the model has to match records by pointer. Here a, b and
// twin are all equal in content, and comparing fields would hit the wrong one.
TEST_F(StaffScreensTest, ChangesFindTheirRecordByIdentity) {
  auto list = openList({});
  auto model = list->viewModel;
  auto a = std::make_shared<MZAdminModel>();
  auto b = std::make_shared<MZAdminModel>();
  auto twin = std::make_shared<MZAdminModel>(*a);  // equal fields, another record
  model->addNewAdmin(a);
  model->addNewAdmin(b);
  // Each new admin goes to the front: adding a and then b gives b, a.
  EXPECT_EQ(model->adminList(), (std::vector<MZAdminListViewModel::Admin>{b, a}));
  const auto before = model->adminList();
  model->updateAdmin(twin, b);  // not in the list: nothing changes
  EXPECT_EQ(model->adminList(), before);
  auto c = std::make_shared<MZAdminModel>();
  model->updateAdmin(a, c);
  // The replacement takes the old record's place: b, a becomes b, c.
  EXPECT_EQ(model->adminList(), (std::vector<MZAdminListViewModel::Admin>{b, c}));
  model->deleteAdmin(twin);
  // twin was never added, so the deletion finds nothing and both records stay.
  EXPECT_EQ(model->adminList().size(), 2u);
  model->deleteAdmin(b);
  EXPECT_EQ(model->adminList(), (std::vector<MZAdminListViewModel::Admin>{c}));
}

// The form's rows run senior, ordinary, customer service, which gives the codes 1, 0, 2. The level
// alert has another order, with ordinary first, so a row index must not be sent as a level.
TEST(StaffLevels, RowsSendTheirGatewayCodes) {
  EXPECT_EQ(MZAddAdminViewController::levelForRow(0), 1);
  EXPECT_EQ(MZAddAdminViewController::levelForRow(1), 0);
  EXPECT_EQ(MZAddAdminViewController::levelForRow(2), 2);
}

// The card reads its record with the same gateway method as the read of the signed-in admin's
// right. Each case therefore also checks that the session's level is left as it was.
TEST_F(StaffScreensTest, AdminCardFromTheChatShowsTheRecordReadOnly) {
  // Level 2 differs from the levels 1 and 0 in the replies, so a reply written into the session by
  // mistake would show.
  mztest::storeLevel(2);
  const auto levelBefore = MZShopRights::shared().level();
  struct Case {
    const char* name;
    json reply;
    std::string title, nick, account, toast;
  };
  // The title is the nickname, or the account when there is none, and then the account field stays
  // empty. After a failure the title is the name the chat passed in, and both fields are empty.
  const std::vector<Case> cases = {
      {"no nickname", {{"response", {{"admin", admin(5, 1, "", "13855555555")}}}}, "13855555555", "13855555555", "", ""},
      {"nickname", {{"response", {{"admin", admin(5, 0, "阿花", "13855555555")}}}}, "阿花", "阿花", "13855555555", ""},
      {"failed", serverError("无此管理员"), "客服小美", "", "", "无此管理员"},
      {"record without its level", {{"response", {{"admin", {{"account", "138"}, {"account_id", 5}}}}}}, "客服小美", "", "",
       "服务器请求错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp local;
    local->on("POST", gw("mzv.shop.admin/1.0.0/get")).json(c.reply);
    auto made = platform::ScreenRegistry::shared().instantiate("Chat", "admindetail");
    ASSERT_TRUE(made);
    auto card = std::dynamic_pointer_cast<MZAdminDetailController>(*made);
    // The id and the name from the chat must be set before the push, which sends the request and
    // needs a title to fall back on.
    card->adminId = 5;
    card->manager_nickname = "客服小美";
    push(card);
    EXPECT_EQ(card->title(), c.title);
    EXPECT_EQ(card->nickNameTxt->text(), c.nick);
    EXPECT_EQ(card->accountTxt->text(), c.account);
    EXPECT_EQ(local->requests().at(0).parameters().at("account_id"), "5");
    auto shown = toasts();
    if (!c.toast.empty()) {
      EXPECT_EQ(shown, std::vector<std::string>{c.toast});
    }
    EXPECT_EQ(MZShopRights::shared().level(), levelBefore);  // someone else's record leaves the session alone
    nav->popToRootViewController(false);
  }
}

// The chat's admin card gives its avatar a row of its own height: the level row starts below it.
TEST_F(StaffScreensTest, AdminCardFromTheChatLaysTheLevelRowBelowTheAvatar) {
  mztest::ScriptedHttp local;
  local->on("POST", gw("mzv.shop.admin/1.0.0/get")).json({{"response", {{"admin", admin(5, 1, "阿花", "13855555555")}}}});
  auto made = platform::ScreenRegistry::shared().instantiate("Chat", "admindetail");
  ASSERT_TRUE(made);
  auto card = std::dynamic_pointer_cast<MZAdminDetailController>(*made);
  card->adminId = 5;
  push(card);
  auto level = card->tableView()->cellForRow({1, 0});
  ASSERT_TRUE(level);
  // The avatar and the level row sit in different cells, so both rectangles are taken to the
  // window before their edges are compared.
  const auto avatar = card->avatarImageView->convertRectToWindow(card->avatarImageView->bounds());
  EXPECT_GE(level->convertRectToWindow(level->bounds()).minY(), avatar.maxY());
}

}  // namespace
