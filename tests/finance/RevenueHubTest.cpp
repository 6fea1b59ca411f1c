/*
 * Tests the revenue hub: its amounts, its optional bottom bar, the certification gate in front of
 * the invoice page, and the month chart with its tooltip. The plain tests call the hub's static
 * functions and the reply parser with values and need no screen. The screen tests open the hub
 * through the fixture, which supplies the fund summary from a hook instead of the network, while
 * the other figures come from scripted replies. The chart test installs a second hook that records
 * whether the store or the server was asked. Both hooks are shared by the whole process, so a test
 * must set them before the hub opens.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "finance/MZAccountBalanceController.h"
#include "finance/MZShopRevenueController.h"
#include "finance/MZUIElementService.h"
#include "finance/MZWithDrawService.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZCertificateService.h"
#include "shop/MZShopService.h"
#include "tests/finance/FinanceScreensSupport.h"
#include "ui/PLAlertView.h"

namespace {

using financetest::chat;
using financetest::gateway;
using financetest::ok;
using financetest::response;
using financetest::shopRecord;
using nlohmann::json;

// Type and status are the two values the gate decides on; the check result stays empty because
// these tests do not look at refusal details.
json certification(int type, int status) {
  return response({{"certification", {{"type", type}, {"status", status}, {"check_result", json::object()}}}});
}

// Keeps the summary and a counter of how often it was asked for. The hook answers at once with
// whatever `summary` holds at that moment, so a test can replace it by an error between two
// appearances and see the hub react on the next one.
class RevenueHubTest : public financetest::FinanceScreenTest {
 protected:
  void SetUp() override {
    FinanceScreenTest::SetUp();
    MZShopRevenueController::setFundSummarySource(
        [this](PLResultCompletion<std::optional<MZShopRevenueController::FundSummary>> answer) {
          ++summaryAsks;
          answer(summary);
        });
  }
  // The sources are process-wide hooks holding this fixture (and a case's locals): they go with it,
  // so no later test calls into a fixture that is gone.
  void TearDown() override {
    MZShopRevenueController::setFundSummarySource({});
    MZShopRevenueController::setFundDetailSource({});
    FinanceScreenTest::TearDown();
  }
  std::shared_ptr<MZShopRevenueController> open() {
    auto hub = std::make_shared<MZShopRevenueController>();
    push(hub);
    settle();
    return hub;
  }
  platform::Result<std::optional<MZShopRevenueController::FundSummary>> summary =
      std::optional(MZShopRevenueController::FundSummary{"8562.50", "88.00"});
  int summaryAsks = 0;
};

}  // namespace

TEST(RevenueBottomElement, RepliesMapToAShownOrHiddenBarOrAnError) {
  struct Case {
    json reply;
    bool ok;
    bool shown;
  };
  // The flag may come as a boolean, a number or the text "0", but a word such as "yes" is an
  // error. A hidden bar needs no other field, while a shown one without its title and url is
  // refused. A reply or response that is not an object is refused too, though an empty object
  // counts as hidden.
  const std::vector<Case> cases = {
      {response({{"is_show", true}, {"title", "补贴"}, {"url", "http://x/s"}}), true, true},
      {response({{"is_show", 1}, {"title", "补贴"}, {"url", "http://x/s"}}), true, true},
      {response({{"is_show", "0"}}), true, false},
      {response(json::object()), true, false},  // an empty response is a hidden bar, not an error
      {json::object(), true, false},
      {response({{"is_show", true}}), false, false},  // shown without its title and page
      {response({{"is_show", "yes"}}), false, false},
      {response(json::array()), false, false},
      {json("text"), false, false},
  };
  for (const auto& c : cases) {
    auto element = MZUIElementService::elementFromReply(c.reply);
    ASSERT_EQ(static_cast<bool>(element), c.ok) << c.reply.dump();
    // An error has no element to read, so the case ends here; each of the refused replies carries
    // the same code, -100004.
    if (!element) {
      EXPECT_EQ(element.error().code, -100004) << c.reply.dump();
      continue;
    }
    EXPECT_EQ(element->is_show, c.shown) << c.reply.dump();
  }
}

TEST(RevenueInvoiceGate, TheTypeComesBeforeTheStatus) {
  // Wraps a model as a successful read, so the gate can be tried on pairs of type and status. The
  // results below are 0 for passed, 1 for not certified, 2 for refused, 3 for under review and -1
  // for a read that failed.
  auto record = [](std::int64_t type, std::int64_t status) {
    MZCertificateResultModel model;
    model.type = type;
    model.status = status;
    return platform::Result<MZCertificateResultModel>(model);
  };
  EXPECT_EQ(MZShopRevenueController::gateDecision(record(0, 0)), 0) << "passed: the invoice page";
  // Status 0 alone would pass, so a result of 1 here shows that the type is looked at first.
  EXPECT_EQ(MZShopRevenueController::gateDecision(record(1, 0)), 1) << "type 1 asks for certification";
  EXPECT_EQ(MZShopRevenueController::gateDecision(record(0, 2)), 3) << "under review";
  EXPECT_EQ(MZShopRevenueController::gateDecision(record(0, -1)), 2) << "refused";
  EXPECT_EQ(MZShopRevenueController::gateDecision(record(0, 7)), 1);
  // Error 50300 is an answer about the shop, namely that it is not certified, and maps to 1 like
  // an unknown status such as 7. Other failures say nothing about the shop and give -1.
  EXPECT_EQ(MZShopRevenueController::gateDecision(platform::Error("net", 50300, "未认证")), 1);
  EXPECT_EQ(MZShopRevenueController::gateDecision(platform::Error("net", -1009, "offline")), -1);
}

TEST_F(RevenueHubTest, TheAmountsShowOnEveryAppearanceAndTheBottomBarOnce) {
  http->on("POST", gateway(MZUIElementService::kRevenueBottom))
      .json(response({{"is_show", true}, {"title", "申请资金补贴"}, {"url", "http://127.0.0.1:9/subsidy"}}));
  http->on("GET", chat(MZWithDrawService::kAmount)).once().json(ok({{"amount", 5}}));
  // The one-shot amount of 5 cents serves the first appearance as 0.05; this lasting failure then
  // answers the reads that follow.
  http->on("GET", chat(MZWithDrawService::kAmount)).fail(-1009, "offline");
  auto hub = open();
  EXPECT_EQ(hub->leaveMoneyLB->text(), "0.05");
  EXPECT_EQ(hub->freezeMoneyLB->text(), "￥8562.50");
  EXPECT_EQ(hub->unusedMoneyLB->text(), "￥88.00");
  // The sign is set small beside the figure, as the chart's totals are.
  for (const auto& label : {hub->freezeMoneyLB, hub->unusedMoneyLB}) {
    // The amount is split into two runs: the currency sign at size 13, then the figure without a
    // font of its own.
    ASSERT_EQ(label->attributedText().size(), 2u);
    EXPECT_EQ(label->attributedText().front().font, platform::Font::system(13));
    EXPECT_FALSE(label->attributedText().back().font) << "the figure keeps the label's font";
  }
  EXPECT_FALSE(hub->footV->isHidden());
  auto button = std::dynamic_pointer_cast<platform::Button>(hub->footV->viewWithTag(MZShopRevenueController::kBottomButtonTag));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle(), "申请资金补贴");
  EXPECT_EQ(hub->bund_url, "http://127.0.0.1:9/subsidy");

  summary = platform::Error("net", -1009, "offline");
  // Stands for coming back to the hub. The amount and the summary are asked for again, which
  // brings the summary count to 2, while the bottom bar keeps the single request made when the hub
  // opened.
  hub->viewWillAppear(false);
  settle();
  EXPECT_EQ(hub->leaveMoneyLB->text(), "...") << "a failed amount never shows an old one";
  EXPECT_EQ(hub->freezeMoneyLB->text(), "￥8562.50") << "a failed summary leaves the labels";
  EXPECT_EQ(summaryAsks, 2);
  EXPECT_EQ(requestsTo(gateway(MZUIElementService::kRevenueBottom)).size(), 1u);
  EXPECT_FALSE(toasts().empty());
}

TEST_F(RevenueHubTest, AFailedOrHiddenBottomElementHidesTheBar) {
  http->on("GET", chat(MZWithDrawService::kAmount)).json(ok({{"amount", 100}}));
  for (bool failed : {true, false}) {
    if (failed) {
      // One-shot, so the failure is used up by the first round and cannot answer the second, where
      // the reply is successful but hides the bar.
      http->on("POST", gateway(MZUIElementService::kRevenueBottom)).once().fail(-1009, "offline");
    } else {
      http->on("POST", gateway(MZUIElementService::kRevenueBottom)).json(response({{"is_show", false}}));
    }
    auto hub = open();
    EXPECT_TRUE(hub->footV->isHidden()) << failed;
    nav->popViewController(false);
    settle();
  }
}

TEST_F(RevenueHubTest, TheInvoiceRowFollowsTheGateAtEachLevel) {
  http->on("POST", gateway(MZUIElementService::kRevenueBottom)).json(response(json::object()));
  http->on("GET", chat(MZWithDrawService::kAmount)).json(ok({{"amount", 100}}));
  auto hub = open();

  // A staff member below level 2 only hears that the shop is not certified.
  setGatewayLevel(0);
  http->on("POST", gateway(MZCertificateService::kGet)).once().json(certification(1, 0));
  // Row 1 of section 2 is the invoice row. Each tap reads the certification again, so every step
  // below queues a fresh reply before selecting it.
  hub->selectRow({2, 1});
  settle();
  auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "店铺尚未认证");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"好的"});
  ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
  settle();
  EXPECT_EQ(top(), hub);

  // Under review.
  http->on("POST", gateway(MZCertificateService::kGet)).once().json(certification(0, 2));
  hub->selectRow({2, 1});
  settle();
  alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "店铺认证尚未完成审核，不支持发票索取");
  ASSERT_TRUE(mztest::ui::pressAlertButton("我知道了"));
  settle();

  // A senior administrator of a refused shop goes to the failure reasons with the shop's phone.
  setGatewayLevel(1);
  http->on("POST", gateway(MZCertificateService::kGet)).once().json(certification(0, -1));
  // The failure reasons read the state again themselves.
  http->on("POST", gateway(MZCertificateService::kGet)).once().json(certification(0, -1));
  // Queued before the button is pressed, because the phone number handed to the failure reasons is
  // read from the shop record after the press.
  http->on("GET", gateway(MZShopService::kGet)).json(shopRecord("13900000000"));
  hub->selectRow({2, 1});
  settle();
  alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "需先进行店铺认证，才能索取发票");
  ASSERT_TRUE(mztest::ui::pressAlertButton("立即认证"));
  settle();
  auto reasons = std::dynamic_pointer_cast<MZFailedReasonController>(top());
  ASSERT_TRUE(reasons);
  EXPECT_EQ(reasons->connectNum(), "13900000000");
  nav->popViewController(false);
  settle();

  // A certified shop reaches the invoice page.
  http->on("POST", gateway(MZCertificateService::kGet)).once().json(certification(0, 0));
  http->on("GET", "/v2/mzvapp/invoice/index").reply(200, "text/html", "<html><title>索取发票</title></html>");
  hub->selectRow({2, 1});
  settle();
  EXPECT_FALSE(mztest::ui::visibleAlert());
  EXPECT_NE(top(), hub);
}

TEST(RevenueChartDates, LabelsAndTooltipSpansFollowTheYearRule) {
  EXPECT_EQ(MZShopRevenueController::formatterXlabelDate("20150308"), "3月8日");
  EXPECT_EQ(MZShopRevenueController::formatterDate("20150308"), "2015/3/8");
  EXPECT_EQ(MZShopRevenueController::formatterXlabelDate("bad"), "bad");
  // A span runs from a point to the next one, and its end drops the year when both share it: index
  // 0 gives 2015/3/1-3/8. From index 2 the year changes, so both ends show it. The last point has
  // no successor and stands alone, and an index past the end gives an empty text.
  const std::vector<std::string> dates = {"20150301", "20150308", "20141229", "20150105"};
  EXPECT_EQ(MZShopRevenueController::dateWithIndex(dates, 0), "2015/3/1-3/8");
  EXPECT_EQ(MZShopRevenueController::dateWithIndex(dates, 2), "2014/12/29-2015/1/5") << "a new year keeps it";
  EXPECT_EQ(MZShopRevenueController::dateWithIndex(dates, 3), "2015/1/5") << "the last point alone";
  EXPECT_EQ(MZShopRevenueController::dateWithIndex(dates, 9), "");
}

TEST_F(RevenueHubTest, TheMonthChartTakesTheStoreFirstAndSevenPointsWithTheTooltipOnTheLast) {
  http->on("POST", gateway(MZUIElementService::kRevenueBottom)).json(response(json::object()));
  http->on("GET", chat(MZWithDrawService::kAmount)).json(ok({{"amount", 100}}));
  auto points = [](int count) {
    std::vector<MZShopRevenueController::FundPoint> out;
    // Point i is dated March i + 1 with the day padded to two digits, and is worth ten times that
    // day, so the seventh is 20150307 with a value of 70.
    for (int i = 0; i < count; ++i) out.push_back({"201503" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1), std::to_string(10 * (i + 1))});
    return MZShopRevenueController::FundPoints(out);
  };
  struct Case {
    const char* name;
    std::optional<int> stored;  // points in the store; none: nothing stored
    std::optional<int> fetched;
    std::size_t drawn;
    std::vector<bool> asked;  // fromServer of each ask
  };
  // The store is asked first and the server only when the store fails. Of ten points the first
  // seven are drawn, while six are too few and leave the chart empty.
  const std::vector<Case> cases = {
      {"stored ten", 10, std::nullopt, 7, {false}},
      {"nothing stored, six from the server", std::nullopt, 6, 0, {false, true}},
      {"nothing anywhere", std::nullopt, std::nullopt, 0, {false, true}},
  };
  for (const auto& c : cases) {
    std::vector<bool> asked;
    // Captures this round's locals by reference, so the next round installs its own before opening
    // a hub, and TearDown removes the last one.
    MZShopRevenueController::setFundDetailSource(
        [&](bool fromServer, PLResultCompletion<MZShopRevenueController::FundPoints> answer) {
          asked.push_back(fromServer);
          const auto& count = fromServer ? c.fetched : c.stored;
          if (count) return answer(points(*count));
          answer(platform::Error("net", -1009, "nothing"));
        });
    auto hub = open();
    EXPECT_EQ(asked, c.asked) << c.name;
    EXPECT_EQ(hub->dataArray.size(), c.drawn) << c.name;
    EXPECT_EQ(hub->lineChart->chartData().front()->itemCount, c.drawn) << c.name;
    EXPECT_EQ(static_cast<bool>(hub->tipView), c.drawn == 7) << c.name;
    if (c.drawn == 7) {
      EXPECT_EQ(hub->lineChart->xLabels().front(), "3月1日");
      EXPECT_EQ(hub->dataArray.back(), "70");
      EXPECT_EQ(hub->tipBubble, "angleRight") << "the seventh point's bubble opens to the left";
      const auto texts = mztest::ui::visibleTexts(hub->tipView);
      // Ten points were stored, yet the tip shows 3/7 without an end date: the span is worked out
      // from the seven points kept, where the seventh is the last.
      EXPECT_EQ(texts, (std::vector<std::string>{"2015/3/7", "营收(日均)", "￥ 70"}));
      // White words on the dark bubble, as every chart's tip.
      for (const auto& label : platform::findViews<platform::Label>(hub->tipView)) EXPECT_EQ(label->textColor(), platform::Color::whiteColor());
      auto drawn = hub->tipView->renderImage(1);
      int dark = 0;
      for (int y = 0; y < drawn->pixelHeight(); ++y) {
        // Counts pixels that are both nearly opaque and dark, so transparent corners and white
        // words do not count. More than a third of the picture must qualify, which fails if the
        // bubble's background is missing.
        for (int x = 0; x < drawn->pixelWidth(); ++x) dark += drawn->pixel(x, y).alpha8() > 200 && drawn->pixel(x, y).red8() < 128;
      }
      EXPECT_GT(dark, drawn->pixelWidth() * drawn->pixelHeight() / 3) << "the bubble lies under the words";
      // The tip lies on the chart, below the navigation bar.
      EXPECT_GE(mztest::ui::windowTop(*hub->tipView), mztest::ui::windowBottom(*nav->navigationBar()));
      EXPECT_LE(mztest::ui::windowBottom(*hub->tipView), mztest::ui::windowBottom(*hub->lineChart));
      // Touching the first point moves the tip: the bubble now opens the other way, and its span
      // reaches to the second point, 3/2.
      hub->lineChartTouchedPoint({0, 0}, 0, 30);
      EXPECT_EQ(hub->tipBubble, "angleLeft");
      EXPECT_EQ(mztest::ui::visibleTexts(hub->tipView).front(), "2015/3/1-3/2");
    } else {
      // Takes the toasts a failed read may have raised, so they do not carry over into the next
      // round.
      toasts();
    }
    nav->popViewController(false);
    settle();
  }
}
