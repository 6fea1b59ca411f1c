/*
 * Checks how the voucher editor validates, creates, updates, invalidates and draws a voucher, and
 * how its face value and order amount forms store what is typed. The editor changes voucherModel,
 * a working copy, and leaves the record passed in as voucher alone; the two forms write straight
 * into the model they are given. Tests fill the copy through the fields or directly, tap a button,
 * then read an alert, a toast or the recorded request. voucherBlock tells that an edit went
 * through, and the finished counter records it.
 */
#include <gtest/gtest.h>

#include "account/MZShopRights.h"
#include "marketing/screens/MZVoucherDetailController.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "marketing/screens/MZVoucherGetSettingController.h"
#include "marketing/screens/MZVoucherOrderPriceController.h"
#include "marketing/screens/MZVoucherValueController.h"
#include "platform/kits/AnalyticsKit.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"

namespace markettest {
namespace {

using platform::IndexPath;
namespace ui = mztest::ui;
const std::string kAdd = gateway("mzv.ump.promocard/1.0.0/add");
const std::string kUpdate = gateway("mzv.ump.promocard/1.0.0/update");
const std::string kInvalidate = gateway("mzv.ump.promocard/1.0.0/invalidate");

int createdEvents() {
  int count = 0;
  for (const auto& e : platform::AnalyticsKit::shared()->events())
    if (e.name == "create_coupon_success") ++count;
  return count;
}

class VoucherEditor : public MarketingScreensTest {
 protected:
  void SetUp() override {
    MarketingScreensTest::SetUp();
    http->on("POST", gateway("xsm.account.authority/1.0.0/get")).json(permissions(false));
  }
  // A null existing opens the editor for a new voucher. The record and the block are set before
  // push(), so the screen has both when it loads.
  std::shared_ptr<MZVoucherDetailController> open(std::shared_ptr<MZVoucherModel> existing = nullptr) {
    editor = std::make_shared<MZVoucherDetailController>();
    editor->voucher = std::move(existing);
    editor->voucherBlock = [this] { ++finished; };
    push(editor);
    settle();
    return editor;
  }
  std::shared_ptr<platform::TableViewCell> cell(long section, long row) {
    return editor->tableView->cellForRow(IndexPath::forRow(row, section));
  }
  std::shared_ptr<platform::TextField> field(long section) { return MZVoucherFormCells::fieldOf(*cell(section, 0)); }
  std::string value(long section, long row) { return MZVoucherFormCells::valueOf(*cell(section, row))->text(); }
  // Gives a voucher that passes each check made on saving. The dates and the face value go
  // straight into the working copy, which spares the tests from opening further screens.
  void fill() {
    ui::type(*field(0), "春季券");
    ui::type(*field(1), "100");
    ui::pressReturn(*field(1));
    editor->voucherModel->startDate = "2030-01-01 10:00";
    editor->voucherModel->expireDate = "2030-02-01 10:00";
    editor->voucherModel->value = "10.00";
  }
  // Does not settle: the alerts of the checks are up at once, but a caller that expects a request
  // must settle() before it reads the outcome.
  bool save() {
    return ui::tap(*editor->saveButton);
  }
  std::shared_ptr<MZVoucherDetailController> editor;
  int finished = 0;
};

TEST_F(VoucherEditor, ANewVoucherIsCheckedInOrderBeforeAnythingIsSent) {
  open();
  EXPECT_TRUE(editor->invalidateButton->isHidden());
  EXPECT_EQ(editor->numberOfSections(*editor->tableView), 4);
  EXPECT_EQ(value(0, 1), "未设置");
  EXPECT_EQ(value(3, 0), "未设置");
  struct Step {
    std::function<void()> act;
    const char* message;
  };
  // Each act mends what the message before it complained of and leaves the rest in place, so the
  // steps cannot be reordered. A total of 0 counts as filled in, and an end equal to the start is
  // refused, since it has to be later.
  const std::vector<Step> steps = {
      {[] {}, "请填写优惠券名称"},
      {[&] { ui::type(*field(0), "春季券"); }, "请填写发放总量"},
      {[&] { ui::type(*field(1), "0"); }, "请选择生效时间"},
      {[&] { editor->voucherModel->startDate = "2030-01-01 10:00"; }, "请选择过期时间"},
      {[&] { editor->voucherModel->expireDate = "2030-01-01 10:00"; }, "过期时间应大于生效时间"},
      {[&] { editor->voucherModel->expireDate = "2030-02-01 10:00"; }, "请设置正确的面值"},
      {[&] {
         // A random voucher needs both bounds: with a minimum of 3.00 and no maximum the face
         // value message comes again.
         editor->voucherModel->isRandomValue = true;
         editor->voucherModel->minValue = "3.00";
       },
       "请设置正确的面值"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    step.act();
    ASSERT_TRUE(save());
    EXPECT_EQ(alertMessage(), step.message);
    ASSERT_TRUE(ui::pressAlertButton("知道了"));
  }
  EXPECT_TRUE(sentTo("mzv.ump.promocard/1.0.0/add").empty());
}

TEST_F(VoucherEditor, CreatingSendsTheWorkingCopyAndReportsSuccess) {
  http->on("POST", kAdd).json({{"response", {{"promocard", {{"group_id", 40}}}}}});
  open();
  fill();
  ASSERT_TRUE(save());
  settle();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(createdEvents(), 1);
  const auto sent = sentTo("mzv.ump.promocard/1.0.0/add").at(0).parameters();
  EXPECT_EQ(sent.at("title"), "春季券");
  EXPECT_EQ(sent.at("total"), "100");
  EXPECT_EQ(sent.at("value"), "10.00");
}

TEST_F(VoucherEditor, ACreateReplyWithoutTheVoucherIsAFailure) {
  http->on("POST", kAdd).json({{"response", {{"is_success", true}}}});
  open();
  fill();
  ASSERT_TRUE(save());
  settle();
  // is_success does not make a create succeed; the reply has to carry the promocard. The editor
  // stays on top with the typed name still in the working copy, so saving can be tried again, and
  // no creation is logged.
  EXPECT_EQ(alertMessage(), "创建失败，请重试");
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(createdEvents(), 0);
  EXPECT_EQ(top(), editor);
  EXPECT_EQ(editor->voucherModel->name, "春季券");
}

TEST_F(VoucherEditor, ServerErrorsKeepTheEditor) {
  http->on("POST", kAdd).json({{"error_response", {{"code", 50001}, {"msg", "名称重复"}}}});
  open();
  fill();
  ASSERT_TRUE(save());
  settle();
  // A msg sent by the platform is shown as a toast in its own words; a reply that arrives but
  // reports no success raises an alert with a fixed text.
  EXPECT_EQ(toasts().back(), "名称重复");
  EXPECT_EQ(finished, 0);
}

// A voucher the platform already holds, marked as such by its groupId. Its stock of 20 is exactly
// a fifth of the 100, the last value at which the stock footer shows. change runs at the end, so
// it can override any field.
std::shared_ptr<MZVoucherModel> existing(std::function<void(MZVoucherModel&)> change = {}) {
  auto v = std::make_shared<MZVoucherModel>();
  v->groupId = 31;
  v->name = "春季券";
  v->quantity = "100";
  v->stock = 20;
  v->value = "10.00";
  v->startDate = "2026-01-01 10:00";
  v->expireDate = "2027-01-01 10:00";
  if (change) change(*v);
  return v;
}

TEST_F(VoucherEditor, AnExistingVoucherIsUpdatedAndItsFaceValueAndDatesStay) {
  // The two replies answer two saves of the same edit: the first is refused, the second accepted,
  // and the new name must survive in between.
  http->on("POST", kUpdate).once().json({{"response", {{"is_success", false}}}});
  http->on("POST", kUpdate).json({{"response", {{"is_success", true}}}});
  auto original = existing();
  open(original);
  EXPECT_EQ(editor->title(), "春季券");
  EXPECT_FALSE(editor->invalidateButton->isHidden());
  EXPECT_EQ(cell(0, 1)->reuseIdentifier(), "textCellNoIndicator");
  EXPECT_EQ(*editor->heightForFooter(*editor->tableView, 1), 30);  // 20 of 100 left
  ASSERT_TRUE(ui::selectRow(*editor->tableView, IndexPath::forRow(1, 0)));
  settle();
  EXPECT_EQ(top(), editor);  // the face value opens nothing for an existing voucher
  ui::eraseText(*field(0));
  ui::type(*field(0), "夏季券");
  ui::pressReturn(*field(0));
  EXPECT_EQ(original->name, "春季券");  // the list's record is not the working copy
  ASSERT_TRUE(save());
  settle();
  EXPECT_EQ(alertMessage(), "更新失败，请重试");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_EQ(finished, 0);
  ASSERT_TRUE(save());
  settle();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(sentTo("mzv.ump.promocard/1.0.0/update").back().parameters().at("title"), "夏季券");
}

// The footer shows while the stock is at most a fifth of the total the platform holds, 100 here:
// 20 * 5 = 100 shows, 21 * 5 = 105 does not. The typed total must have no say: a fifth of 50 is 10
// and would hide the footer at 20, a fifth of 110 is 22 and would show it at 21.
TEST_F(VoucherEditor, TheStockFooterReadsTheVoucherAsThePlatformHoldsIt) {
  struct Case {
    std::int64_t stock;
    const char* typedTotal;
    std::optional<std::string> footer;
  };
  const std::vector<Case> cases = {
      {20, nullptr, "剩余张数: 20"},
      {21, nullptr, std::nullopt},
      {20, "50", "剩余张数: 20"},  // 20 is more than a fifth of the 50 typed
      {21, "110", std::nullopt},   // 21 is less than a fifth of the 110 typed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stock) + " left, typed " + (c.typedTotal ? c.typedTotal : "nothing"));
    open(existing([&](MZVoucherModel& v) { v.stock = c.stock; }));
    if (c.typedTotal) {
      ui::eraseText(*field(1));
      ui::type(*field(1), c.typedTotal);
      ui::pressReturn(*field(1));
      // Makes sure the typed total did reach the working copy; otherwise the footer would pass
      // without having been put to the test.
      ASSERT_EQ(editor->voucherModel->quantity, c.typedTotal);
    }
    auto footer = editor->viewForFooter(*editor->tableView, 1);
    if (c.footer) {
      ASSERT_TRUE(footer);
      EXPECT_EQ(ui::visibleTexts(footer), std::vector<std::string>{*c.footer});
      EXPECT_EQ(*editor->heightForFooter(*editor->tableView, 1), 30);
    } else {
      EXPECT_FALSE(footer);
      EXPECT_EQ(*editor->heightForFooter(*editor->tableView, 1), 0.01);
    }
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(VoucherEditor, InvalidatingAsksFirst) {
  http->on("POST", kInvalidate).json({{"response", {{"is_success", true}}}});
  open(existing());
  ASSERT_TRUE(ui::tap(*editor->invalidateButton));
  EXPECT_EQ(alertMessage(), "优惠券失效后不可恢复");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(sentTo("mzv.ump.promocard/1.0.0/invalidate").at(0).parameters().at("group_id"), "31");
}

TEST_F(VoucherEditor, AnInvalidVoucherIsReadOnly) {
  // isExpired is what locks the fields here. The stock of 90 is far over a fifth of 100, so no
  // stock footer is due either.
  open(existing([](MZVoucherModel& v) { v.isExpired = true; v.stock = 90; }));
  EXPECT_FALSE(editor->tableView->tableFooterView());
  EXPECT_FALSE(field(0)->isEnabled());
  EXPECT_EQ(*editor->heightForFooter(*editor->tableView, 1), 0.01);
  ASSERT_TRUE(ui::selectRow(*editor->tableView, IndexPath::forRow(1, 3)));
  settle();
  EXPECT_EQ(top()->title(), "使用设置");  // the setting screens still open
}

TEST_F(VoucherEditor, LeavingWithChangesAsks) {
  open();
  ui::tapBack(*nav);
  settle();
  EXPECT_EQ(top(), root);  // nothing changed: no question

  open();
  ui::type(*field(0), "春季券");
  ui::pressReturn(*field(0));
  ui::tapBack(*nav);
  EXPECT_EQ(alertMessage(), "您的修改还未保存，返回后将会丢失");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  EXPECT_EQ(top(), editor);
  ui::tapBack(*nav);
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  settle();
  EXPECT_EQ(top(), root);
}

TEST_F(VoucherEditor, ThePermissionAddsTheCardSectionAndPreviewNeedsTheChecks) {
  http->on("GET", "/v2/mzvapp/promocard/preview").reply(200, "text/html", "<html><head><title>预览</title></head></html>");
  open();
  // The table reads the flag whenever it lays out.
  MZShopRights::shared().permissionsRead(platform::fromJson<MZPermission>(permissions(true)["response"]).value());
  editor->tableView->reloadData();
  EXPECT_EQ(editor->numberOfSections(*editor->tableView), 5);
  EXPECT_EQ(MZVoucherFormCells::valueOf(*cell(4, 0))->text(), "未设置");
  editor->previewAction();
  EXPECT_EQ(alertMessage(), "请填写优惠券名称");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  fill();
  editor->previewAction();
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
}

// The forms are reached from the editor's rows as a person opens them; each draws its rows white
// on the grey of the marketing tables, and each group of rows apart from the next by that grey.
TEST_F(VoucherEditor, TheFormsDrawTheirGroupsOfWhiteRowsOnGrey) {
  http->on("POST", gateway(kOptions)).json(optionLists());
  open();
  editor->voucherModel->value = "10.00";
  const platform::Color ground = platform::Color::rgb255(243, 244, 245);
  // The colour of the screen's picture a few points above a row (the grey between groups) and
  // in the row beside its words.
  auto colours = [](platform::ViewController& screen, platform::TableView& table, IndexPath at) {
    // The row's frame is in the table's coordinates and the picture in the screen's, hence the
    // conversion. At scale 1 a pixel is a point, so box values serve as pixel positions; 5 points
    // above the row's top lies in the gap before the group.
    auto row = table.cellForRow(at);
    const auto box = table.convertRect(row->frame(), screen.view().get());
    const auto picture = screen.view()->renderImage(1);
    return std::make_pair(picture->pixel(static_cast<int>(box.midX()), static_cast<int>(box.minY()) - 5),
                          picture->pixel(static_cast<int>(box.midX()), static_cast<int>(box.midY())));
  };
  auto backToTheEditor = [&] {
    // At most three taps on back, so a screen that never leads to the editor ends in the assertion
    // below and not in an endless loop. From the order amount form it takes two, by way of the
    // claim settings.
    for (int i = 0; i < 3 && top() != editor; ++i) {
      ui::tapBack(*nav);
      settle();
    }
    ASSERT_EQ(top(), editor);
  };
  struct Form {
    const char* name;
    std::function<void()> reach;
    std::vector<IndexPath> firstRowsOfGroups;
  };
  // The order of the entries matters. The order amount form is reached from the claim settings
  // left open by the entry before it, and the card entry comes last because it changes which rows
  // section 3 of the editor holds.
  const std::vector<Form> forms = {
      {"添加优惠券", [] {}, {IndexPath::forRow(0, 0), IndexPath::forRow(0, 1), IndexPath::forRow(0, 3)}},
      {"面值", [&] { ui::selectRow(*editor->tableView, IndexPath::forRow(1, 0)); },
       {IndexPath::forRow(0, 0), IndexPath::forRow(0, 1)}},
      {"领取设置",
       [&] {
         backToTheEditor();
         ui::selectRow(*editor->tableView, IndexPath::forRow(0, 3));
       },
       {IndexPath::forRow(0, 0), IndexPath::forRow(0, 1), IndexPath::forRow(0, 2)}},
      {"订单金额",
       [&] {
         auto claim = std::dynamic_pointer_cast<MZVoucherGetSettingController>(top());
         ASSERT_TRUE(claim);
         ui::selectRow(*claim->tableView, IndexPath::forRow(0, 0));
       },
       {IndexPath::forRow(0, 0), IndexPath::forRow(0, 1)}},
      {"使用设置",
       [&] {
         backToTheEditor();
         ui::selectRow(*editor->tableView, IndexPath::forRow(1, 3));
       },
       {IndexPath::forRow(0, 0), IndexPath::forRow(0, 1), IndexPath::forRow(0, 2)}},
      {"微信卡包",
       [&] {
         backToTheEditor();
         // The shop may sync cards: the editor shows the card's row, and the card is switched on.
         MZShopRights::shared().permissionsRead(platform::fromJson<MZPermission>(permissions(true)["response"]).value());
         // With the permission in force the card's section takes place 3 and moves the claim and
         // use rows on to 4, so row 0 of section 3 opens the card form here and the claim settings
         // earlier.
         editor->tableView->reloadData();
         ui::selectRow(*editor->tableView, IndexPath::forRow(0, 3));
         settle();
         auto card = top();
         auto table = ui::findFirst<platform::TableView>(card->view());
         ASSERT_TRUE(table);
         ui::tap(*MZVoucherFormCells::switchOf(*table->cellForRow(IndexPath::forRow(0, 0))));
       },
       {IndexPath::forRow(0, 0), IndexPath::forRow(0, 1), IndexPath::forRow(0, 2), IndexPath::forRow(0, 4)}},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    form.reach();
    settle();
    auto screen = top();
    ASSERT_EQ(screen->title(), form.name);
    auto table = ui::findFirst<platform::TableView>(screen->view());
    ASSERT_TRUE(table);
    for (const auto& at : form.firstRowsOfGroups) {
      SCOPED_TRACE(at.section);
      const auto [above, inside] = colours(*screen, *table, at);
      EXPECT_EQ(above, ground);
      EXPECT_EQ(inside, platform::Color::whiteColor());
    }
  }
}

TEST(VoucherEditorRows, StatusesOfTheClaimAndUseRows) {
  MZVoucherModel v;
  EXPECT_EQ(MZVoucherDetailController::claimStatus(v), "未设置");
  EXPECT_EQ(MZVoucherDetailController::useStatus(v), "未设置");
  v.limitedNum = 1;
  EXPECT_EQ(MZVoucherDetailController::claimStatus(v), "已设置");
  v.usedDesc = "x";
  EXPECT_EQ(MZVoucherDetailController::useStatus(v), "已设置");
  MZProductModel a, b;
  a.num_iid = 5;
  b.num_iid = 6;
  // Products give their num_iid and tags the second of their two strings, joined by commas in list
  // order.
  v.productArray = {a, b};
  v.tagsArray = {{"老客", "7"}, {"新客", "8"}};
  EXPECT_EQ(MZVoucherDetailController::productsText(v), "5,6");
  EXPECT_EQ(MZVoucherDetailController::tagsText(v), "7,8");
}

class FaceValue : public MarketingScreensTest {
 protected:
  void open(std::shared_ptr<MZVoucherModel> v) {
    voucher = std::move(v);
    screen = std::make_shared<MZVoucherValueController>();
    screen->setVoucherModel(voucher);
    push(screen);
  }
  std::shared_ptr<platform::TextField> field(long row) {
    return MZVoucherFormCells::fieldOf(*screen->tableView->cellForRow(IndexPath::forRow(row, 0)));
  }
  void enter(long row, const std::string& text) {
    ui::eraseText(*field(row));
    ui::type(*field(row), text);
    ui::pressReturn(*field(row));
  }
  std::shared_ptr<MZVoucherModel> voucher;
  std::shared_ptr<MZVoucherValueController> screen;
};

TEST_F(FaceValue, AmountsAreStoredWithTwoDecimalsAndZeroAsNothing) {
  open(std::make_shared<MZVoucherModel>());
  EXPECT_EQ(screen->title(), "面值");
  enter(0, "5");
  EXPECT_EQ(voucher->value, "5.00");
  enter(0, "0");
  EXPECT_EQ(voucher->value, "");
  EXPECT_EQ(field(0)->text(), "");
  // These two inputs are read without return, so they show what typing itself lets through. The
  // point in .5 is dropped and leaves 5; in 5.255 the third decimal is refused, which gives 5.25
  // and not a rounded 5.26.
  ui::eraseText(*field(0));
  ui::type(*field(0), ".5");  // a leading point is refused
  EXPECT_EQ(field(0)->text(), "5");
  ui::eraseText(*field(0));
  ui::type(*field(0), "5.255");
  EXPECT_EQ(field(0)->text(), "5.25");
}

TEST_F(FaceValue, RandomBoundsMustMakeARange) {
  open(std::make_shared<MZVoucherModel>());
  enter(0, "8");
  auto toggle = MZVoucherFormCells::switchOf(*screen->tableView->cellForRow(IndexPath::forRow(0, 1)));
  ASSERT_TRUE(ui::tap(*toggle));
  EXPECT_TRUE(voucher->isRandomValue);
  EXPECT_EQ(screen->numberOfRows(*screen->tableView, 0), 2);
  // In random mode row 0 is the minimum and row 1 the maximum. 1 is below the minimum of 3, so it
  // is refused and maxValue stays empty, while 9 makes a range and is stored as 9.00.
  enter(0, "3");
  enter(1, "1");
  EXPECT_EQ(alertMessage(), "最低金额应小于最高金额");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_EQ(voucher->maxValue, "");
  enter(1, "9");
  EXPECT_EQ(voucher->minValue, "3.00");
  EXPECT_EQ(voucher->maxValue, "9.00");
  // The fixed value is kept apart.
  ASSERT_TRUE(ui::tap(*MZVoucherFormCells::switchOf(*screen->tableView->cellForRow(IndexPath::forRow(0, 1)))));
  EXPECT_EQ(field(0)->text(), "8.00");
}

TEST_F(FaceValue, AnExistingVoucherIsReadOnly) {
  auto v = std::make_shared<MZVoucherModel>();
  v->groupId = 3;
  v->value = "10.00";
  open(v);
  EXPECT_FALSE(field(0)->isEnabled());
  EXPECT_EQ(field(0)->text(), "10.00");
}

TEST_F(FaceValue, TheOrderAmountSwitchIsInvertedAndAnEmptyAmountIsZero) {
  auto v = std::make_shared<MZVoucherModel>();
  v->value = "10.00";
  auto price = std::make_shared<MZVoucherOrderPriceController>();
  price->setVoucherModel(v);
  push(price);
  EXPECT_EQ(price->title(), "订单金额");
  EXPECT_EQ(price->numberOfSections(*price->tableView), 2);
  EXPECT_EQ(MZVoucherOrderPriceController::ruleText(*v), "当前优惠券面值为10.00元，订单金额必须大于等于优惠券的面值");
  auto amount = MZVoucherFormCells::fieldOf(*price->tableView->cellForRow(IndexPath::forRow(0, 1)));
  // An empty order amount becomes 0.00, whereas the face value form turns zero into an empty
  // string.
  ui::type(*amount, "");
  ui::pressReturn(*amount);
  EXPECT_EQ(v->orderPrice, "0.00");
  auto toggle = MZVoucherFormCells::switchOf(*price->tableView->cellForRow(IndexPath::forRow(0, 0)));
  // The switch reads the other way round from the flag: off means that a minimum order amount
  // applies. Turning it on clears isLimitOrderPrice and takes the amount's section away, from 2
  // sections to 1.
  EXPECT_FALSE(toggle->isOn());
  ASSERT_TRUE(ui::tap(*toggle));
  EXPECT_FALSE(v->isLimitOrderPrice);
  EXPECT_EQ(price->numberOfSections(*price->tableView), 1);
  // A random voucher is measured by its maximum, not its fixed value, and the text brings 20 to
  // 20.00.
  v->isRandomValue = true;
  v->maxValue = "20";
  EXPECT_EQ(MZVoucherOrderPriceController::ruleText(*v),
            "当前优惠券最大面值为20.00元，订单金额必须大于等于优惠券的最大面值");
}

}  // namespace
}  // namespace markettest
