/*
 * Covers the withdrawal records, their detail, the trade record tabs and the trade detail, each
 * fed by scripted replies. The builders at the top make list replies whose numbers and names
 * reveal which row or which tab a screen is showing. A test queues its replies, pushes a screen,
 * and compares labels, row counts and the parameters that were sent. Replies put on hold stay back
 * until they are released, which lets a test change tabs while earlier requests are still
 * unanswered. Because one-shot replies to the same endpoint are used in order, each must be queued
 * before the action that asks for it.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "finance/MZTradeRecordController.h"
#include "finance/MZTradeService.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawVarloService.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "finance/MZWithdrawalRecordsViewController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZAddressService.h"
#include "tests/finance/FinanceScreensSupport.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

using namespace financetest;
using Back = MZWithDrawService;
using Gate = MZWithdrawVarloService;

// The record number and the amount grow together: record n is named Wn and carries n times 100
// cents. A row's number therefore predicts its amount, and the fixed count of 99 is no guide to
// where the list ends.
json withdrawals(int count, int first = 1) {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back({{"water_no", "W" + std::to_string(first + i)}, {"apply_money", 100 * (first + i)}, {"state", 4},
                    {"create_time", 1767225600}});
  }
  return ok({{"data_list", list}, {"count", 99}});
}

// A payment trade record as the platform sends it, every field present, with the fields a case names.
json tradeRecord(const json& fields) {
  json record = {{"item_name", "春茶"},  {"create_time", "1767225600"}, {"from_to", "林小茶"}, {"in_out", 1},
                 {"name", "订单付款"},   {"order_name", "订 单 号"},    {"state_name", "成功"},   {"tid", "E0"},
                 {"trade_channel", "微信"}, {"trade_no", "T0"},         {"type", 20},             {"type_name", "付款"},
                 {"update_time", "1767225600"}, {"money", "0.00"}};
  // Merges by key: a field the case names replaces the default, one that is not in the defaults is
  // added, and the rest stay as they are. A case can therefore blank a field by passing a space or
  // "0", but cannot remove it.
  record.update(fields);
  return record;
}

// The prefix goes into both the trade number and the name, so a test that gives each tab its own
// prefix can tell from any item which tab's reply filled the list.
json trades(int count, const std::string& prefix) {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back(tradeRecord({{"trade_no", prefix + std::to_string(i)}, {"name", prefix}, {"money", "12.50"}, {"in_out", 1},
                                {"create_time", "1767225600"}, {"tid", "E" + std::to_string(i)}}));
  }
  return response({{"pay_trades", list}});
}

std::shared_ptr<TrelInfiniteScrollingView> moreOf(platform::TableView& table) {
  return infiniteScrollingViewForPosition(table, TrelInfiniteScrollingPositionBottom);
}

class RecordsTest : public FinanceScreenTest {};

}  // namespace

TEST_F(RecordsTest, WithdrawalsArePagedByTenToTheirEnd) {
  http->on("GET", chat(Back::kWithdrawList)).json(withdrawals(10)).once();
  http->on("GET", chat(Back::kWithdrawList)).json(withdrawals(0)).once();
  auto list = std::make_shared<MZWithdrawalRecordsViewController>();
  push(list);
  EXPECT_EQ(list->tableView->numberOfRows(0), 10);
  ASSERT_TRUE(moreOf(*list->tableView)->enabled()) << "a full first page enables loading more";
  triggerInfiniteScrollingForPosition(*list->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"没有更多了"});
  EXPECT_FALSE(moreOf(*list->tableView)->enabled());
  EXPECT_EQ(sentTo(chat(Back::kWithdrawList), 0), (std::map<std::string, std::string>{{"page_no", "1"}, {"page_size", "10"}}));
  EXPECT_EQ(sentTo(chat(Back::kWithdrawList), 1), (std::map<std::string, std::string>{{"page_no", "2"}, {"page_size", "10"}}));

  // A row opens its record's detail.
  ASSERT_TRUE(mztest::ui::selectRow(*list->tableView, {0, 2}));
  settle();
  auto detail = std::dynamic_pointer_cast<MZWithdrawalInfoViewController>(top());
  ASSERT_TRUE(detail);
  // Row 2 is the third record, and numbering starts at 1, so it is W3 with 300 cents, shown as
  // ￥3.00.
  EXPECT_EQ(detail->waterNOLb->text(), "W3");
  EXPECT_EQ(detail->amountLb->text(), "￥3.00");
  EXPECT_EQ(detail->tableView->numberOfRows(1), 0) << "no failure reason for a withdrawal that went through";
}

TEST_F(RecordsTest, ShortAndEmptyFirstPages) {
  http->on("GET", chat(Back::kWithdrawList)).json(withdrawals(9)).once();
  auto nine = std::make_shared<MZWithdrawalRecordsViewController>();
  push(nine);
  EXPECT_FALSE(moreOf(*nine->tableView)->enabled());
  nav->popViewController(false);
  // Queued after the first screen has already used its own reply, so this empty page can only go
  // to the second screen.
  http->on("GET", chat(Back::kWithdrawList)).json(withdrawals(0)).once();
  auto none = std::make_shared<MZWithdrawalRecordsViewController>();
  push(none);
  mztest::ui::advance(0.1);
  EXPECT_TRUE(mztest::ui::findByText(none->view(), "没有任何提现记录"));
}

TEST_F(RecordsTest, ADetailFromAPushReadsItsRecordAndItsRegion) {
  // The bundled regions know the district: start from a tree without it so the lookup asks.
  MZAddressPicker::sharedAddressPicker()->setTree(AreaModel());
  // The amounts are cents: 20000001 less the fee of 100 leaves 19999901, shown as ￥199999.01. The
  // reply has no rate field, and the fee is about 0.0005 percent of the amount, against a label of
  // 0%. The empty branch name reads as the "none" text, and the failure reason is cut at its line
  // break, so the link markup after it is not shown.
  http->on("POST", gateway(Gate::kDetail))
      .json(response({{"is_success", true},
                      {"data",
                       {{"water_no", "W5"}, {"apply_money", 20000001}, {"service_fee", 100}, {"receive_money", 19999901},
                        {"state", 5}, {"receive_region_id", "330106"}, {"receive_branch_name", ""},
                        {"failed_info", "提现失败，银行卡信息有误<br><a href='x'>修改</a>"}}}}));
  // This reply is not one-shot because it has to answer twice: first the lookup of the one
  // district, then the refresh of the whole tree. The three regions are linked by parent_id, which
  // is how the district code leads to the full province, city and district name.
  http->on("POST", gateway(MZAddressService::kRegions))
      .json(response({{"regions",
                       {{{"id", 330000}, {"parent_id", 0}, {"name", "浙江省"}},
                        {{"id", 330100}, {"parent_id", 330000}, {"name", "杭州市"}},
                        {{"id", 330106}, {"parent_id", 330100}, {"name", "西湖区"}}}}}));
  auto detail = MZWithdrawalInfoViewController::make();
  detail->water_no = "W5";
  push(detail);
  EXPECT_EQ(detail->amountLb->text(), "￥200000.01");
  EXPECT_EQ(detail->feeLb->text(), "￥1.00");
  EXPECT_EQ(detail->realAmountLb->text(), "￥199999.01");
  EXPECT_EQ(detail->rateLb->text(), "0%");
  EXPECT_EQ(detail->bankInfoLabel->text(), "无");
  EXPECT_EQ(detail->stateLb->text(), "提现失败");
  EXPECT_FALSE(detail->failureInfoV->isHidden());
  EXPECT_EQ(detail->tableView->numberOfRows(1), 1);
  EXPECT_EQ(detail->failureInfoLabel->text(), "提现失败，银行卡信息有误");
  EXPECT_EQ(detail->bankAddressLabel->text(), "浙江省 杭州市 西湖区") << "looked up, then the tree refreshed";
  // The row was laid out while the lookup went; the name that came later is drawn whole.
  mztest::ui::keyWindow()->layoutIfNeeded();
  EXPECT_GE(detail->bankAddressLabel->frame().width(), detail->bankAddressLabel->sizeThatFits({0, 0}).width);
  EXPECT_GT(mztest::ui::drawnContrast(*detail->bankAddressLabel), 2.0);
  // The lookup asked for the district and its city; the refresh asked for the whole list.
  EXPECT_EQ(sentTo(gateway(MZAddressService::kRegions), 0),
            (std::map<std::string, std::string>{{"level", "4"}, {"id", "330106"}, {"parent_id", "330100"}}));
  // The tree was empty when the lookup went out, so the parent sent with it had to come from the
  // code itself: 330106 with its last two digits zeroed is 330100.
  EXPECT_EQ(sentTo(gateway(MZAddressService::kRegions), 1), (std::map<std::string, std::string>{{"level", "0"}}));

  // The refreshed tree answers the next detail at once, without asking.
  std::string shown;
  // The callback stores into a local, and the check follows without settling, so this passes only
  // if the answer is given before regionText returns.
  MZWithdrawalInfoViewController::regionText(json("330106"), [&](const std::string& text) { shown = text; });
  EXPECT_EQ(shown, "浙江省 杭州市 西湖区");
  EXPECT_EQ(requestsTo(gateway(MZAddressService::kRegions)).size(), 2u);
}

TEST_F(RecordsTest, AnUnknownRegionShowsItsCode) {
  http->on("POST", gateway(MZAddressService::kRegions)).json(response({{"regions", json::array()}}));
  // Collects each call of the callback, since an unknown code is answered twice: an empty text
  // while the lookup runs, then the fallback with the code in it once no region came back. The
  // literal text "None" gets its single answer at once, without a lookup to settle.
  std::vector<std::string> shown;
  MZWithdrawalInfoViewController::regionText(json("990101"), [&](const std::string& text) { shown.push_back(text); });
  mztest::settle();
  EXPECT_EQ(shown, (std::vector<std::string>{"", "地区990101"}));
  shown.clear();
  MZWithdrawalInfoViewController::regionText(json("None"), [&](const std::string& text) { shown.push_back(text); });
  EXPECT_EQ(shown, std::vector<std::string>{"无"});
}

TEST_F(RecordsTest, ADetailThePlatformDoesNotConfirmShowsNothing) {
  // The data still holds a record number although success is false, so the empty label below
  // proves that the flag decides and the data is ignored.
  http->on("POST", gateway(Gate::kDetail)).json(response({{"is_success", false}, {"data", {{"water_no", "W5"}}}}));
  auto detail = MZWithdrawalInfoViewController::make();
  detail->water_no = "W5";
  push(detail);
  EXPECT_EQ(detail->waterNOLb->text(), "");
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
}

TEST_F(RecordsTest, TradeTabsDropTheRepliesOfATabLeft) {
  // Held so that the first tab's ten rows are still outstanding while the test moves on to other
  // tabs.
  http->on("POST", gateway(MZTradeService::kList)).json(trades(10, "doing")).hold().once();
  auto list = std::make_shared<MZTradeRecordController>();
  push(list);
  // The list, its tabs' heading first, starts below the navigation bar.
  EXPECT_GE(mztest::ui::windowTop(*list->tableView), mztest::ui::windowBottom(*nav->navigationBar()));
  // While "doing" is on its way the HUD keeps every finger off the tabs.
  EXPECT_NONFATAL_FAILURE(mztest::ui::tapView(*list->returnMoneyLB), "is covered by MZProgressHUD");
  // The list's own swipes leave it meanwhile: to "refund", whose reply is slow too, and on to "success".
  auto swipeLeft = [&] {
    // Performing the recognizer directly skips the hit test, so the HUD that stops a tap on the
    // tabs does not stop this. Recognizers for other directions are passed over; each left swipe
    // moves tradeStatus up by one, from 0 for "doing" to 3 for "failed".
    for (const auto& g : list->tableView->gestureRecognizers()) {
      auto swipe = std::dynamic_pointer_cast<platform::SwipeGestureRecognizer>(g);
      if (swipe && swipe->direction() == platform::SwipeGestureRecognizer::Direction::Left) swipe->perform({100, 100});
    }
  };
  http->on("POST", gateway(MZTradeService::kList)).json(trades(3, "refund")).hold().once();
  swipeLeft();
  EXPECT_EQ(list->tradeStatus, 1u);
  http->on("POST", gateway(MZTradeService::kList)).json(trades(10, "success")).once();
  swipeLeft();
  EXPECT_EQ(list->tradeStatus, 2u);
  settle();
  EXPECT_EQ(list->tableView->numberOfRows(0), 10);
  http->releaseHeld();
  settle();
  // Had the held replies been appended, the list would hold up to 23 items (10 + 10 + 3); had one
  // replaced it, the first name would differ. Both the size and the name are checked for that
  // reason.
  ASSERT_EQ(list->loader()->items().size(), 10u) << "the late replies of the tabs left are dropped";
  EXPECT_EQ(list->loader()->items().front().name, "success");
  EXPECT_EQ(list->page(), 2u);
  EXPECT_EQ(list->successLB->textColor(), platform::Color::rgb255(255, 80, 80));
  EXPECT_EQ(list->seperateV->frame().origin.x, 160);
  const auto sent = requestsTo(gateway(MZTradeService::kList));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].parameters().at("status"), "doing");
  EXPECT_EQ(sent[1].parameters().at("status"), "refund");
  EXPECT_EQ(sent[2].parameters().at("status"), "success");

  // Paged to the end: the next page is 2, and an empty one ends loading more.
  http->on("POST", gateway(MZTradeService::kList)).json(trades(0, "success")).once();
  ASSERT_TRUE(moreOf(*list->tableView)->enabled());
  triggerInfiniteScrollingForPosition(*list->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(requestsTo(gateway(MZTradeService::kList)).back().parameters().at("page_no"), "2");
  EXPECT_EQ(toasts(), std::vector<std::string>{"没有更多了"});
  EXPECT_FALSE(moreOf(*list->tableView)->enabled());

  // Swiping left on the last tab changes nothing and sends nothing.
  http->on("POST", gateway(MZTradeService::kList)).json(trades(0, "failed")).once();
  ASSERT_TRUE(mztest::ui::tapView(*list->failureLB));
  settle();
  // Counted after the last tab's own request has gone out, so any difference afterwards could come
  // only from the swipe.
  const auto before = requestsTo(gateway(MZTradeService::kList)).size();
  for (const auto& g : list->tableView->gestureRecognizers()) {
    auto swipe = std::dynamic_pointer_cast<platform::SwipeGestureRecognizer>(g);
    if (swipe && swipe->direction() == platform::SwipeGestureRecognizer::Direction::Left) swipe->perform({100, 100});
  }
  EXPECT_EQ(list->tradeStatus, 3u);
  EXPECT_EQ(requestsTo(gateway(MZTradeService::kList)).size(), before);
  mztest::ui::advance(0.1);
  EXPECT_TRUE(mztest::ui::findByText(list->view(), "没有任何交易记录"));
}

TEST_F(RecordsTest, ATradeDetailNamesItsOrderFromTheRecordOrThePageAddress) {
  struct Case {
    const char* name;
    json detail;
    std::optional<std::string> order;
  };
  // The base payment has a lone space as its counterparty and "0" as its update time; both must be
  // treated as absent and drawn as "-" in every case.
  const json pay =
      tradeRecord({{"type", 20}, {"tid", "T1"}, {"money", "12.50"}, {"in_out", 1}, {"from_to", " "}, {"update_time", "0"}});
  json order = pay;
  order["type"] = 10;
  order["tid"] = "E77";
  order["order_name"] = "订 单 号";
  // The order number comes first from the trade detail entry of type 10, so E77 wins over the E1
  // in the address. Failing that, it is the order_number value of the address up to the next "&",
  // giving E123. A name with no value after it gives nothing, and the footer is hidden when there
  // is no order.
  const std::vector<Case> cases = {
      {"the order record", {{"trade_detail", {pay, order}}, {"detail_url", "http://h/d?order_number=E1"}}, "E77"},
      {"the page address", {{"trade_detail", {pay}}, {"detail_url", "http://h/d?order_number=E123&from=pay"}}, "E123"},
      {"an address ending at the name", {{"trade_detail", {pay}}, {"detail_url", "http://h/d?order_number"}}, std::nullopt},
      {"neither", {{"trade_detail", {pay}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    http->on("POST", gateway(MZTradeService::kDetail)).json(response(c.detail)).once();
    auto detail = std::make_shared<MZTradeDetailController>();
    detail->tradeRecordDetail.trade_no = "T1";
    // The last two cases end with no order although this value is set, which shows that the list's
    // tid is not used as a fallback.
    detail->tradeRecordDetail.tid = "LIST-TID";
    // Set before the push, and it outranks the direction of the money: the record has an in_out of
    // 1, yet its amount must be grey.
    detail->ifFailed = true;
    push(detail);
    EXPECT_EQ(detail->orderTid, c.order) << c.name;
    EXPECT_EQ(detail->footerView->isHidden(), !c.order) << c.name;
    auto cell = std::dynamic_pointer_cast<MZTradeRecordDetailCell>(detail->tableView->cellForRow({0, 0}));
    ASSERT_TRUE(cell) << c.name;
    EXPECT_EQ(cell->otherLB->text(), "-") << c.name;
    EXPECT_EQ(cell->timeEndLB->text(), "-") << c.name;
    EXPECT_EQ(cell->amountNumLB->textColor(), platform::Color::rgb255(153, 153, 153)) << "a failed trade is grey";
    nav->popViewController(false);
    settle();
  }
}
