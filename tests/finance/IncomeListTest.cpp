/*
 * Checks the income list and its detail screen against scripted replies from the payment list
 * endpoint. The list tests queue one-shot replies in the order the requests will come, open the
 * screen through the fixture, then read the loader's items, the toasts and whether the bottom
 * loading view is enabled. Queue order matters, because a retry of a failed page uses up the next
 * reply. The detail test needs no reply: it decodes records from JSON, assigns each before the
 * push and reads the labels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finance/MZIncomeViewController.h"
#include "finance/MZWithDrawService.h"
#include "tests/finance/FinanceScreensSupport.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

using financetest::chat;
using financetest::ok;
using nlohmann::json;

// Numbers the rows from `from`, so movements(3, 10) gives P10 to P12. The count field stays at 99
// whatever is returned, so the tests show that paging ends by the rows received and not by this
// total.
json movements(int count, int from = 0) {
  json list = json::array();
  for (int i = from; i < from + count; ++i) {
    list.push_back({{"water_number", "P" + std::to_string(i)}, {"in_out", 1}, {"money", 150}, {"change_type_name", "订单收入"}});
  }
  return ok({{"data_list", list}, {"count", 99}});
}

class IncomeListTest : public financetest::FinanceScreenTest {
 protected:
  std::shared_ptr<MZIncomeViewController> open() {
    auto list = std::make_shared<MZIncomeViewController>();
    push(list);
    settle();
    return list;
  }
  static bool moreEnabled(const MZIncomeViewController& list) {
    return infiniteScrollingViewForPosition(*list.tableView, TrelInfiniteScrollingPositionBottom)->enabled();
  }
};

}  // namespace

TEST_F(IncomeListTest, PagesOfTenToTheEndWithAFailedPageAskedAgain) {
  http->on("GET", chat(MZWithDrawService::kPaymentList)).once().json(movements(10));
  http->on("GET", chat(MZWithDrawService::kPaymentList)).once().fail(-1009, "offline");
  http->on("GET", chat(MZWithDrawService::kPaymentList)).once().json(movements(3, 10));
  http->on("GET", chat(MZWithDrawService::kPaymentList)).once().json(movements(0));
  auto list = open();
  EXPECT_EQ(list->loader()->items().size(), 10u);
  EXPECT_TRUE(moreEnabled(*list)) << "a full first page";

  list->loader()->loadMore();
  settle();
  EXPECT_EQ(list->loader()->items().size(), 10u) << "nothing appended on failure";
  // The offline toast has to be taken here, since the later comparison expects the end message
  // alone.
  EXPECT_FALSE(toasts().empty());
  list->loader()->loadMore();
  settle();
  EXPECT_EQ(list->loader()->items().size(), 13u);
  // A later page of 3 leaves loading on and the empty page after it turns it off, whereas a first
  // page shorter than 10 turns it off at once.
  EXPECT_TRUE(moreEnabled(*list));
  list->loader()->loadMore();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"没有更多了"});
  EXPECT_FALSE(moreEnabled(*list));

  std::vector<std::string> pages;
  for (auto& r : requestsTo(chat(MZWithDrawService::kPaymentList))) pages.push_back(r.parameters()["page_no"]);
  EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "2", "3"})) << "the failed page is asked again";
}

TEST_F(IncomeListTest, AShortFirstPageLeavesLoadMoreOffAndAnEmptyOneShowsThePlaceholder) {
  http->on("GET", chat(MZWithDrawService::kPaymentList)).once().json(movements(9));
  http->on("GET", chat(MZWithDrawService::kPaymentList)).once().json(movements(0));
  auto list = open();
  EXPECT_EQ(list->loader()->items().size(), 9u);
  EXPECT_FALSE(moreEnabled(*list));
  nav->popViewController(false);
  settle();
  auto empty = open();
  EXPECT_TRUE(empty->loader()->items().empty());
  const auto texts = mztest::ui::visibleTexts(empty->view());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "没有任何收支明细"), texts.end());
}

TEST_F(IncomeListTest, TheDetailShowsItsFieldsWithTheirColoursAndFallbacks) {
  struct Case {
    json record;
    std::string type, amount, order, other;
    bool green, button;
  };
  // Money is in cents, so 150 reads 1.50. An in_out of 1 is income; 2 or a missing field reads as
  // expense. An empty order number and a missing one share the same fallback, and the button needs
  // a non-empty url.
  const std::vector<Case> cases = {
      {{{"in_out", 1}, {"money", 150}, {"order_no", "E1"}, {"from_to", "张三"}, {"url", "http://x/o"}, {"balance", 12345}},
       "收入金额", "1.50", "E1", "张三", true, true},
      {{{"in_out", 2}, {"money", 150}, {"order_no", ""}, {"url", ""}}, "支出金额", "1.50", "无", "-", false, false},
      {json::object(), "支出金额", "0.00", "无", "-", false, false},
  };
  for (const auto& c : cases) {
    auto info = platform::fromJson<MZPaymentInfoModel>(c.record);
    ASSERT_TRUE(info) << c.record.dump();
    auto detail = std::make_shared<MZPaymentInfoViewController>();
    detail->paymentInfo = *info;
    push(detail);
    EXPECT_EQ(detail->incomeTypeLB->text(), c.type);
    EXPECT_EQ(detail->incomeLb->text(), c.amount);
    EXPECT_EQ(detail->orderIdLb->text(), c.order);
    EXPECT_EQ(detail->otherLb->text(), c.other);
    EXPECT_EQ(detail->incomeLb->textColor() == platform::Color::rgb(0.267, 0.733, 0), c.green) << c.record.dump();
    EXPECT_EQ(!detail->lookDetailBtn->isHidden(), c.button);
    // The first line starts below the navigation bar, not under it.
    const auto first = detail->idLb->convertRect(detail->idLb->bounds(), nullptr);
    EXPECT_GE(first.minY(), nav->navigationBar()->frame().maxY());
    nav->popViewController(false);
    settle();
  }
  EXPECT_FALSE(platform::fromJson<MZPaymentInfoModel>(json{{"in_out", "x"}})) << "a wrong type is an error, not a 0";
}
