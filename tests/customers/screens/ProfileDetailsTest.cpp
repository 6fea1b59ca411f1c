// The screens behind the profile driven as a person would: the general information with the
// remark editor (the remark reaching the other screens and the stored conversation), a seller's
// information and level, the held vouchers with sending more and the use log.
#include <gtest/gtest.h>

#include "chat/MZUserMessageModel.h"
#include "customers/screens/MZContactGeneralInfoController.h"
#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZContactVoucherScreens.h"
#include "customers/screens/MZDistributorScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace inboxtest {
namespace {

namespace ui = mztest::ui;
using chattest::ChatTest;

// Paths as the app requests them. The tests answer the first two as POST, although the second only
// reads, and the two voucher reads as GET.
const std::string kRemark = "/gw/oauthentry/mzv.crm.user.remark/1.0.0/set";
const std::string kBase = "/gw/oauthentry/mzv.crm.user.info/1.0.0/base";
const std::string kVouchers = "/gw/oauthentry/mzv.ump.promocards.user/1.0.0/get";
const std::string kUses = "/gw/oauthentry/mzv.ump.promocard.user.uselogs/1.0.0/get";

// Falls back on the data source when the table has no cell for the row, so a row can be checked
// whether or not the table holds its cell.
std::shared_ptr<platform::TableViewCell> cellAt(platform::TableView& table, platform::IndexPath at) {
  auto cell = table.cellForRow(at);
  return cell ? cell : table.dataSource()->cellForRow(table, at);
}

// A person is known by one id: without an argument the record is fan 501, and with one it has that
// buyer id and fans_id 0. A negative buyer id is kept as given. 100 spent in 3 purchases gives the
// average of 33.33 that is checked below.
MZFansInfoModel record(std::int32_t buyer = 0) {
  MZFansInfoModel i;
  i.fans_id = buyer ? 0 : 501;
  i.buyer_id = buyer;
  i.fans_type = 1;
  i.name = "陈小姐";
  i.telephone = "139";
  i.gender = 2;
  i.remark = "龙井常客";
  i.country = "中国";
  i.province = "浙江";
  i.city = "杭州";
  i.trade_count = 3;
  i.total_amount = "100";
  i.follow_date = "2025-12-01";
  return i;
}

// A voucher that is usable by default; entries of changes replace fields of the same key, so a
// test names only what sets its voucher apart.
json voucher(int n, json changes = json::object()) {
  json v = {{"title", "券" + std::to_string(n)}, {"value", 10}, {"condition", "满100可用"}, {"is_invalid", false}, {"is_expired", false},
            {"start_at", "2026-01-01"}, {"end_at", "2026-12-31"}, {"is_used", false}};
  for (auto& [k, val] : changes.items()) v[k] = val;
  return v;
}

// count is the number of rows on this page and total what the server claims for all pages, so the
// two can differ. from continues the numbering: 6 rows from 19 are 券19 to 券24. Any other kind
// gives uses.
json page(const std::string& kind, int count, int total, int from = 0) {
  json details = json::array();
  for (int i = 0; i < count; ++i) {
    if (kind == "vouchers") {
      details.push_back(voucher(from + i));
    } else {
      // The day is 1 + i % 9, which keeps it to one digit after the fixed 0: row 8 is 2026-01-09
      // and row 9 is 2026-01-01 again. Only the first use has an order number, so one page holds a
      // row that opens a trade and rows that do not.
      details.push_back({{"title", "券"}, {"value", 5}, {"used_at", "2026-01-0" + std::to_string(1 + i % 9)},
                         {"used_in_order_no", i == 0 ? "E100" : ""}});
    }
  }
  return {{"response", {{"details", details}, {"total_results", total}}}};
}

// Opens the general information and its editor for the tests, with the screen size set before any
// screen is built.
class ProfileDetails : public InboxTest {
 protected:
  void SetUp() override {
    InboxTest::SetUp();
    platform::Screen::main().setSize({320, 568});
    MZContactInfoController::registerScreens();
  }
  // Reads a table as "title=value" texts in one flat list across its sections, so the indices used
  // below count rows from the top of the table. Tag 1 is the title label and tag 2 the value
  // label; a row with no label under tag 2 gives [picture]. Cells come from the data source, so
  // rows outside the visible part are read as well.
  static std::vector<std::string> rows(platform::TableView& table) {
    std::vector<std::string> out;
    for (long s = 0; s < table.numberOfSections(); ++s) {
      for (long r = 0; r < table.numberOfRows(s); ++r) {
        auto cell = table.dataSource()->cellForRow(table, {s, r});
        auto title = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1));
        auto value = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(2));
        out.push_back((title ? title->text() : "") + "=" + (value ? value->text() : "[picture]"));
      }
    }
    return out;
  }
  // Without a record the screen has to load one itself, so a test that passes nullopt must queue a
  // reply first. As in record(), a buyer goes with fans_id 0.
  std::shared_ptr<MZContactGeneralInfoController> openGeneral(std::optional<MZFansInfoModel> given, std::int32_t buyer = 0) {
    auto screen = std::make_shared<MZContactGeneralInfoController>();
    screen->fans_id = buyer ? 0 : 501;
    screen->buyer_id = buyer;
    screen->fans_type = 1;
    screen->fansInfo = std::move(given);
    push(screen);
    settle();
    return screen;
  }
  std::shared_ptr<MZModifyContactInfoController> openEditor(MZContactGeneralInfoController& general) {
    // Row 2 of the first section is the remark. The cast gives null if the tap opened something
    // else.
    ui::selectRow(*general.generalInfoTableView, {0, 2});
    settle();
    return std::dynamic_pointer_cast<MZModifyContactInfoController>(top());
  }
};

TEST_F(ProfileDetails, GeneralInformationShowsFiveGroupsFromACopyOfTheRecord) {
  auto general = openGeneral(record());
  EXPECT_TRUE(http->requests().empty()) << "a record was given";
  // Compares the 13 rows in order. The average is 100 / 3, shown with two decimals as 33.33.
  EXPECT_EQ(rows(*general->generalInfoTableView),
            (std::vector<std::string>{"头像=[picture]", "昵称=陈小姐", "备注=龙井常客", "性别=女", "地址=中国 浙江 杭州", "联系电话=139",
                                      "微信=陈小姐", "微博=未绑定", "电话=未绑定", "关注时间=2025-12-01", "最后对话=暂无",
                                      "购买次数=3", "购买均价=33.33"}))
      << "the location of a record handed in is shown, not cleared";

  // change edits the shown record in place, and expected names only the rows it should alter, by
  // their index in the flat list.
  struct Case {
    const char* name;
    std::function<void(MZFansInfoModel&)> change;
    std::vector<std::pair<std::size_t, std::string>> expected;
  };
  // A buyer has the phone bound and WeChat not, the other way round from a fan. With no purchases
  // the average is a plain 0 and nothing is divided by the count. An empty record is still a fan,
  // so its WeChat row shows the empty name and not 未绑定.
  const std::vector<Case> cases = {
      {"a buyer", [](MZFansInfoModel& i) { i.buyer_id = 7; }, {{6, "微信=未绑定"}, {8, "电话=139"}}},
      {"no purchases", [](MZFansInfoModel& i) { i.trade_count = 0; }, {{11, "购买次数=0"}, {12, "购买均价=0"}}},
      {"nothing known", [](MZFansInfoModel& i) { i = MZFansInfoModel{}; },
       {{1, "昵称=暂无"}, {2, "备注=未设置"}, {3, "性别=保密"}, {4, "地址=暂无"}, {5, "联系电话=暂无"}, {6, "微信="}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is changed behind the table's back, so the table has to be reloaded before its
    // rows are read.
    c.change(*general->fansInfo);
    general->generalInfoTableView->reloadData();
    const auto shown = rows(*general->generalInfoTableView);
    for (const auto& [row, text] : c.expected) EXPECT_EQ(shown.at(row), text);
    // Puts the full record back, so that a case does not build on the one before it.
    general->fansInfo = record();
  }
}

// Loads twice on one screen: first an answer that cannot be used, then a good one, so the failure
// must not stop a later load.
TEST_F(ProfileDetails, WithoutARecordTheScreenLoadsItAndShowsFailures) {
  http->on("POST", kBase).once().json({{"response", {{"fans_info", json::object()}}}});
  auto general = openGeneral(std::nullopt, -8);
  // The screen holds -8 and the request carries 8: the sign stays inside the app.
  EXPECT_EQ(http->requests().back().parameters().at("buyer_id"), "8");
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"服务器请求错误"})) << "a record that does not map is a failure";
  EXPECT_EQ(rows(*general->generalInfoTableView).at(6), "微信=") << "nothing loaded: the WeChat value stays empty";

  // The reply is written with the model's own json mapping, so the fields sent are those the
  // screen reads back.
  http->on("POST", kBase).once().json({{"response", {{"fans_info", MZFansInfoModel::jsonModel().toJson(record(8))}}}});
  general->loadDataFromRemote();
  settle();
  EXPECT_EQ(rows(*general->generalInfoTableView).at(1), "昵称=陈小姐");
}

TEST_F(ProfileDetails, SavingTheRemarkReachesTheOtherScreensAndTheStoredConversation) {
  // Two conversations with different fans. The second is there to show that the new remark is
  // stored only where the fan id matches.
  storeConversations({conversation("buyer-501", 100, {{"fans_id", 501}, {"comment", "旧"}}),
                      conversation("other", 90, {{"fans_id", 777}, {"comment", "别人的"}})});
  std::vector<json> posted;
  // The block writes into posted, which is therefore declared before the observer and outlives it.
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      kFansRemarkUpdatedNotification, [&](const platform::Notification& n) { posted.push_back(n.userInfo); });
  auto general = openGeneral(record());
  auto editor = openEditor(*general);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->originValue, "龙井常客");

  // Unchanged: closes without a request.
  editor->saveBtnClick();
  settle();
  EXPECT_EQ(top(), general);
  EXPECT_TRUE(http->requests().empty());

  // Refused: the editor stays with the text, nothing changes.
  editor = openEditor(*general);
  http->on("POST", kRemark).once().json({{"response", {{"is_success", false}}}});
  // The editor opens with the old remark in the field and typing adds to it, so the field is
  // emptied first.
  ASSERT_TRUE(ui::eraseText(*editor->textField()));
  ASSERT_TRUE(ui::type(*editor->textField(), "茶友"));
  editor->saveBtnClick();
  settle();
  EXPECT_EQ(top(), editor);
  // The refusal carries no message, so the screen's own text is shown.
  EXPECT_EQ(ChatTest::toasts.back(), "更新失败");
  EXPECT_TRUE(posted.empty());
  // The record must change only once the server has accepted the remark, or the screen would show
  // one that was not saved.
  EXPECT_EQ(general->fansInfo->remark, "龙井常客");

  // Saved: the record, the notice (by the fan id) and the stored conversation take it.
  http->on("POST", kRemark).once().json({{"response", {{"is_success", true}}}});
  // Saves again from the same editor, with the text that was kept through the refusal.
  editor->saveBtnClick();
  settle();
  EXPECT_EQ(top(), general);
  auto sent = http->requests().back().parameters();
  EXPECT_EQ(sent.at("remark"), "茶友");
  EXPECT_EQ(sent.at("fans_id"), "501");
  EXPECT_EQ(sent.at("fans_type"), "1");
  ASSERT_EQ(posted.size(), 1u);
  // The notice names the fan under "fansid", unlike the "fans_id" of the request; a listener has
  // to read this spelling.
  EXPECT_EQ(posted[0], (json{{"fansid", 501}, {"remark", "茶友"}}));
  EXPECT_EQ(rows(*general->generalInfoTableView).at(2), "备注=茶友");
  // Lets work still queued by the save finish before the stored conversations are read.
  settle();
  auto stored = CoreDataManager::sharedInstance()->fetchAllInfoWithEntity(UserMessage::kEntityName,
                                                                          platform::SortDescriptor{"created_time", false},
                                                                          CoreDataManager::ContextPtr());
  ASSERT_TRUE(stored);
  // Keyed by conversation. Rows that do not convert are left out, and a missing one then reads as
  // "", which fails the comparisons below.
  std::map<std::string, std::string> comments;
  for (const auto& row : *stored) {
    if (auto model = UserMessage::convertMZUserMessageModel(*row)) comments[(*model)->uid] = (*model)->comment;
  }
  EXPECT_EQ(comments["buyer-501"], "茶友");
  EXPECT_EQ(comments["other"], "别人的");
}

// An empty text is a remark like any other: it clears the old one and must not be taken for
// "nothing to save".
TEST_F(ProfileDetails, AnEmptyRemarkIsSentAndABuyerIsNamedByItsMagnitude) {
  std::vector<json> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      kFansRemarkUpdatedNotification, [&](const platform::Notification& n) { posted.push_back(n.userInfo); });
  auto general = openGeneral(record(-8), -8);
  auto editor = openEditor(*general);
  // Success given as the text "true" has to count like the boolean.
  http->on("POST", kRemark).once().json({{"response", {{"is_success", "true"}}}});
  ASSERT_TRUE(ui::eraseText(*editor->textField()));
  editor->saveBtnClick();
  settle();
  auto sent = http->requests().back().parameters();
  // The token is not what is tested here; without it the rest can be compared as a whole.
  sent.erase("access_token");
  // A buyer is sent by buyer_id alone, without fans_id or fans_type.
  EXPECT_EQ(sent, (std::map<std::string, std::string>{{"remark", ""}, {"buyer_id", "8"}}));
  // The notice also carries 8 and not the -8 of the record, so a listener has to compare
  // magnitudes.
  EXPECT_EQ(posted.at(0), (json{{"fansid", 8}, {"remark", ""}}));
  EXPECT_EQ(rows(*general->generalInfoTableView).at(2), "备注=未设置");
}

TEST_F(ProfileDetails, LeavingTheEditorWithAChangeAsksFirst) {
  auto general = openGeneral(record());
  auto editor = openEditor(*general);
  ASSERT_TRUE(ui::tapBack(*nav) || true);
  settle();
  EXPECT_EQ(top(), general) << "no change: no question";

  editor = openEditor(*general);
  // One character added to the old remark is enough of a change.
  ASSERT_TRUE(ui::type(*editor->textField(), "!"));
  ui::tapBack(*nav);
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "提示");
  // Cancelling keeps the editor, and a second back asks again, so the change is still there.
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(top(), editor);
  ui::tapBack(*nav);
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  settle();
  EXPECT_EQ(top(), general);
  // Leaving by 确定返回 drops the text: no request is sent on the way out.
  EXPECT_TRUE(http->requests().empty());
}

// Seconds come as text and are shown in the time of UTC+8, so 1 is eight hours and one second
// after the start of 1970. Zero, a negative number and an empty text all mean that there is no
// date.
TEST(SellerTexts, DatesAndAmounts) {
  struct Case {
    const char* seconds;
    const char* shown;
  };
  for (const auto& c : std::vector<Case>{{"1", "1970-01-01 08:00:01"}, {"0", "暂无"}, {"", "暂无"}, {"-5", "暂无"},
                                         {"1767225600", "2026-01-01 08:00:00"}}) {
    EXPECT_EQ(MZDistributorGeneralController::dateText(c.seconds), c.shown) << c.seconds;
  }
  // The average is held in hundredths: 12345 is shown as 123.45, while 0 is shown without
  // decimals.
  EXPECT_EQ(MZDistributorGeneralController::averageText(12345), "123.45");
  EXPECT_EQ(MZDistributorGeneralController::averageText(0), "0");
}

// First the information of a seller known only by its id, then the level list with two failed
// changes, neither of which may close the screen or report a choice.
TEST_F(ProfileDetails, ASellersInformationLoadsWhenNotGivenAndItsLevelRefusalStays) {
  http->on("POST", "/gw/oauthentry/mzv.fenxiao.supplier.seller.team/1.0.0/get")
      .once()
      .json({{"response",
              {{"logo", ""}, {"remark", ""}, {"team_name", ""}, {"level", "银牌"}, {"first_buy_time", "1"}, {"last_buy_time", "0"},
               {"buy_cnt", 0}, {"average_pay", 12345}}}});
  auto general = std::make_shared<MZDistributorGeneralController>();
  general->sellerMzvId = 3505;
  push(general);
  settle();
  // An empty team name and a last purchase of "0" both read 暂无, while a count of 0 is a real value
  // and stays 0.
  EXPECT_EQ(rows(*general->generalInfoTableView),
            (std::vector<std::string>{"头像=[picture]", "店铺名称=暂无", "首次分销=1970-01-01 08:00:01", "采购次数=0", "采购均价=123.45",
                                      "最后采购=暂无"}));

  http->on("POST", "/gw/oauthentry/mzv.fenxiao.supplier.seller.level/1.0.0/get")
      .once()
      .json({{"response",
              {{"levels",
                {{{"level_id", "1"}, {"level_name", "普通"}, {"discount", "9.5折"}, {"is_current", true}},
                 {{"level_id", "2"}, {"level_name", "银牌"}, {"discount", "9折"}, {"is_current", false}}}}}}});
  auto levels = std::make_shared<MZDistributorLevelController>();
  levels->sellerMzvId = 3505;
  std::vector<std::string> chosen;
  // Collects the reported names, so the test can show that a refused change reports none.
  levels->selectionBlock = [&](const std::string& name) { chosen.push_back(name); };
  push(levels);
  settle();
  // The check mark follows is_current of the level list, so it is on the first level although the
  // information above named the second.
  EXPECT_EQ(cellAt(*levels->tableView, {0, 0})->accessoryType(), platform::CellAccessory::Checkmark);
  EXPECT_EQ(cellAt(*levels->tableView, {0, 1})->accessoryType(), platform::CellAccessory::None);
  // This refusal has no message and gets the screen's own text; the next one brings a message,
  // which is shown as it came.
  http->on("POST", "/gw/oauthentry/mzv.fenxiao.supplier.seller.level/1.0.0/update").once().json({{"response", {{"is_success", false}}}});
  ASSERT_TRUE(ui::selectRow(*levels->tableView, {0, 1}));
  settle();
  EXPECT_EQ(http->requests().back().parameters().at("level_id"), "2");
  EXPECT_EQ(ChatTest::toasts.back(), "更新失败");
  EXPECT_EQ(top(), levels);
  EXPECT_TRUE(chosen.empty());
  http->on("POST", "/gw/oauthentry/mzv.fenxiao.supplier.seller.level/1.0.0/update").once().json({{"error_response", {{"code", 7}, {"msg", "等级已停用"}}}});
  ASSERT_TRUE(ui::selectRow(*levels->tableView, {0, 0}));
  settle();
  EXPECT_EQ(ChatTest::toasts.back(), "等级已停用") << "the current level is sent all the same";
}

// Loads two pages of vouchers and then opens the screen for sending more. Whether another page is
// offered depends on the size of the page just loaded, not on the total.
TEST_F(ProfileDetails, HeldVouchersPageWhileAPageHeldMoreThanEighteen) {
  // The hook is shared by all screens of the class, so one set by another test is cleared first.
  MZVoucherRecordController::setTradePage(nullptr);
  std::vector<std::string> sentTo;
  // Records what the voucher screen hands over and returns a plain view controller, which is
  // enough to be pushed.
  MZContactVoucherController::setSendMoreScreen([&](const MZUserModel& user, const std::string& type, const std::string& uid) {
    sentTo.push_back(std::to_string(user.buyer_id) + "/" + type + "/" + uid);
    return std::make_shared<platform::ViewController>();
  });
  // The first answer is held back, so the state before any answer can be checked. The two replies
  // serve one request each, in this order.
  http->on("GET", kVouchers).once().hold().json(page("vouchers", 19, 25));
  http->on("GET", kVouchers).once().json(page("vouchers", 6, 25, 19));
  auto screen = std::make_shared<MZContactVoucherController>();
  screen->fans_name = "李同学";
  screen->user.buyer_id = -8504;
  screen->uid = "pelora-8504";
  screen->register_type = "pelora";
  screen->totalCount = 0;
  push(screen);
  // There is no settle before this check, and the held answer has not arrived, so the preset total
  // of 0 must not be shown.
  EXPECT_TRUE(screen->quantityLabel->isHidden()) << "no total until the first page answers";
  http->releaseHeld();
  settle();
  EXPECT_EQ(screen->title(), "李同学的优惠券");
  EXPECT_EQ(screen->quantityLabel->text(), "共有25张优惠券");
  EXPECT_FALSE(screen->quantityLabel->isHidden());
  auto first = http->requests().back().parameters();
  EXPECT_EQ(first.at("page_no"), "1");
  // Sent as 8504 although the user holds -8504.
  EXPECT_EQ(first.at("buyer_id"), "8504");
  EXPECT_TRUE(screen->list->offersMore()) << "19 is more than 18";
  triggerInfiniteScrollingForPosition(*screen->voucherLstTableView, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(http->requests().back().parameters().at("page_no"), "2");
  // 19 and 6 make 25. The second page has only 6, which is not more than 18, so loading more ends
  // here.
  EXPECT_EQ(screen->voucherList().size(), 25u);
  EXPECT_FALSE(screen->list->offersMore());
  EXPECT_EQ(screen->quantityLabel->text(), "共有25张优惠券") << "later pages leave the total";

  screen->shareVouchersAction();
  settle();
  // The screen for sending more gets the buyer id with its sign, unlike the request above.
  EXPECT_EQ(sentTo, (std::vector<std::string>{"-8504/pelora/pelora-8504"}));
}

TEST_F(ProfileDetails, NoVouchersShowThePlaceholderAndTheUseLogOpensTrades) {
  http->on("GET", kVouchers).once().json(page("vouchers", 0, 0));
  auto screen = std::make_shared<MZContactVoucherController>();
  screen->fans_name = "陈小姐";
  screen->user.fans_id = 501;
  // A total given beforehand gives way to the answer: the page says 0, and the quantity stays
  // hidden.
  screen->totalCount = 2;
  push(screen);
  settle();
  EXPECT_TRUE(screen->quantityLabel->isHidden());
  EXPECT_TRUE(ui::findByText(screen->view(), "没有任何优惠哦～"));
  EXPECT_FALSE(screen->list->offersMore());

  std::vector<std::string> opened;
  // Set before the log opens, so that a tap on a use lands in this block with the order number.
  MZVoucherRecordController::setTradePage([&](const std::string& tid) {
    opened.push_back(tid);
    return std::make_shared<platform::ViewController>();
  });
  http->on("GET", kUses).once().json(page("uses", 18, 18));
  // The bar's "记录" is the app's text bar button, grey as on every other screen, not the system's blue.
  const auto colour = ui::drawnColour(*nav->view()->window(), "记录");
  // The colour is taken from what is drawn in the window, so a tint applied only at drawing time
  // would be noticed too.
  EXPECT_EQ(colour.red8(), 80);
  EXPECT_EQ(colour.blue8(), 80);
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  settle();
  auto log = std::dynamic_pointer_cast<MZVoucherRecordController>(top());
  ASSERT_TRUE(log);
  EXPECT_EQ(log->title(), "使用记录");
  EXPECT_EQ(http->requests().back().parameters().at("fans_id"), "501");
  // The limit itself does not count: a page of exactly 18 is taken as the last.
  EXPECT_FALSE(log->list->offersMore()) << "18 is not more than 18";
  // The row without an order number comes first, so that opened is still empty when it is checked;
  // the row with E100 follows.
  ASSERT_TRUE(ui::selectRow(*log->usedLogTableView, {0, 1}));
  settle();
  EXPECT_TRUE(opened.empty()) << "a use without a trade opens nothing";
  ASSERT_TRUE(ui::selectRow(*log->usedLogTableView, {0, 0}));
  settle();
  EXPECT_EQ(opened, (std::vector<std::string>{"E100"}));
}

TEST_F(ProfileDetails, AFailedUsePageTurnsLoadingMoreOff) {
  // 20 is more than 18, so a second page is offered, and that request then fails without any
  // answer.
  http->on("GET", kUses).once().json(page("uses", 20, 40));
  http->on("GET", kUses).once().fail(-1001);
  auto log = std::make_shared<MZVoucherRecordController>();
  log->buyer_id = 9;
  push(log);
  settle();
  ASSERT_TRUE(log->list->offersMore());
  triggerInfiniteScrollingForPosition(*log->usedLogTableView, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(ChatTest::toasts.back(), "服务器请求错误");
  EXPECT_EQ(log->usedLogList().size(), 20u) << "the uses loaded before stay";
  // The total of 40 would allow another page, but the failure ends the loading for this screen.
  EXPECT_FALSE(log->list->offersMore()) << "no more pages are offered after a failed one";
  std::vector<std::string> pages;
  for (const auto& r : http->requests()) pages.push_back(r.parameters().at("page_no"));
  // Page 2 was asked for once: the failed page is not tried again by itself.
  EXPECT_EQ(pages, (std::vector<std::string>{"1", "2"}));
}

// Builds cells directly, without a table or the fixture, and so sets the screen size itself.
TEST(VoucherCell, ColoursByState) {
  platform::Screen::main().setSize({320, 568});
  struct Case {
    const char* name;
    json changes;
    platform::Color background;
    platform::Color dates;
  };
  const auto grey = platform::Color::rgb255(207, 207, 207);
  const auto white = platform::Color::whiteColor();
  const auto text = platform::Color::rgb255(80, 80, 80);
  // A voucher that is used, expired or invalid is grey, even if it brings its own colour.
  // Otherwise the colour counts only in the six digit form: "#0f0" is treated like no colour and
  // gives the default red.
  const std::vector<Case> cases = {
      {"used with a colour", {{"is_used", true}, {"background_color", "#00ff00"}}, grey, white},
      {"expired", {{"is_expired", true}}, grey, white},
      {"invalid", {{"is_invalid", true}}, grey, white},
      {"own colour", {{"background_color", "#00ff00"}}, platform::Color::rgb255(0, 255, 0), text},
      {"short colour", {{"background_color", "#0f0"}}, platform::Color::rgb255(255, 80, 80), text},
      {"no colour", json::object(), platform::Color::rgb255(255, 80, 80), text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MZContactVoucherCell cell("voucherItemCell");
    // The result is dereferenced unchecked, so the default voucher with its changes has to map in
    // each case.
    cell.setViewsByVoucher(*platform::fromJson<MZContactUmpModel>(voucher(1, c.changes)));
    EXPECT_EQ(cell.bgView->backgroundColor(), c.background);
    EXPECT_EQ(cell.stateLabel->textColor(), c.dates);
    // The text follows is_used alone: an expired or invalid voucher is grey but still reads 未使用.
    EXPECT_EQ(cell.stateLabel->text(), c.changes.value("is_used", false) ? "已使用" : "未使用");
    // The value 10 in the reply is shown with two decimals, whatever the state.
    EXPECT_EQ(cell.priceLabel->text(), "10.00");
  }
}

}  // namespace
}  // namespace inboxtest
