/*
 * Drives the logistics company chooser as a user would: it is pushed on a navigation controller, a
 * row is tapped or a search is typed, and the chosen company must come back through the finish
 * block with the root screen on top again. The fixture keeps the latest chooser and a list of the
 * companies handed back, so a test can compare the tables, the search state and the result. The
 * text matching is also checked by itself on a small made-up list.
 */
#include <gtest/gtest.h>

#include "orders/MZLogisticsListController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "tests/orders/OrderScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using orderstest::OrderScreenTest;
using Chooser = MZLogisticsListController;

class LogisticsChooserTest : public OrderScreenTest {
 protected:
  // The id and the finish block are set before the push, so the chooser has both when its view
  // loads. The block appends to handed, which is not emptied here: a test that opens twice still
  // sees the earlier choices.
  std::shared_ptr<Chooser> open(std::int32_t current) {
    chooser = std::make_shared<Chooser>();
    chooser->setLogisticsId(current);
    chooser->setFinishBlock([this](const MZLogisticsItem& item) { handed.push_back(item); });
    nav->pushViewController(chooser, true);
    settle();
    return chooser;
  }
  std::vector<std::string> names() { return names(*chooser->tableView); }
  // Takes the table as a parameter because the chooser has two, the full list and the search
  // results. Cells are requested from the data source and not from the table, so rows that are
  // scrolled off count too.
  std::vector<std::string> names(platform::TableView& table) {
    std::vector<std::string> out;
    for (long r = 0; r < table.numberOfRows(0); ++r) {
      auto cell = table.dataSource()->cellForRow(table, {0, r});
      out.push_back(std::static_pointer_cast<platform::Label>(cell->viewWithTag(Chooser::kNameTag))->text());
    }
    return out;
  }
  // The row as the table would draw it, on screen or not.
  std::shared_ptr<platform::TableViewCell> row(long r) {
    return chooser->tableView->dataSource()->cellForRow(*chooser->tableView, {0, r});
  }
  bool marked(long r) { return std::static_pointer_cast<platform::ImageView>(row(r)->viewWithTag(Chooser::kMarkTag))->isHighlighted(); }
  std::shared_ptr<Chooser> chooser;
  std::vector<MZLogisticsItem> handed;
};

// Id 3 must put the mark on row 2 and leave row 0 bare. Tapping row 0 then hands back that row's
// company exactly once and pops to the root.
TEST_F(LogisticsChooserTest, TheCurrentCompanyIsMarkedAndAChoiceIsHandedBack) {
  open(3);
  EXPECT_EQ(chooser->title(), "选择物流公司");
  // Fatal on purpose: the checks below index rows 0 and 2, which must exist.
  ASSERT_GT(chooser->logisticsArray.size(), 3u);
  EXPECT_EQ(names()[0], chooser->logisticsArray[0].name);
  EXPECT_TRUE(marked(2));
  EXPECT_FALSE(marked(0));
  ASSERT_TRUE(chooser->selectedItem);
  EXPECT_EQ(chooser->selectedItem->nId, 3);
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, 0}));
  settle();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].nId, chooser->logisticsArray[0].nId);
  EXPECT_EQ(nav->viewControllers().back(), root);

  // Id 0 belongs to no listed company, so the fresh chooser must show no mark on any row.
  open(0);
  for (long r = 0; r < chooser->tableView->numberOfRows(0); ++r) EXPECT_FALSE(marked(r));
}

// The query loses its outer spaces and tabs and is compared without regard to case, so "  EMS\t"
// finds both "EMS" (7) and "Ems Express" (9), in list order. A query of nothing but blanks matches
// no company instead of matching them all.
TEST_F(LogisticsChooserTest, SearchTrimsAndIgnoresCase) {
  const std::vector<MZLogisticsItem> all = {{1, "顺丰速运"}, {7, "EMS"}, {9, "Ems Express"}, {4, "中通快递"}};
  const auto ids = [](const std::vector<MZLogisticsItem>& items) {
    std::vector<std::int32_t> out;
    for (const auto& i : items) out.push_back(i.nId);
    return out;
  };
  EXPECT_EQ(ids(Chooser::matching(all, "ems")), (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(ids(Chooser::matching(all, "  EMS\t")), (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(ids(Chooser::matching(all, "快")), (std::vector<std::int32_t>{4}));
  EXPECT_TRUE(Chooser::matching(all, "  ").empty());
}

// The search runs on the search display: the navigation bar slides away before the field takes the
// keyboard, the results table shows the matches over the unchanged list, and a result row ends the
// search and hands back its own company.
// The companies follow the search field with no empty band between, in the list and in the
// results of a search alike.
TEST_F(LogisticsChooserTest, TheCompaniesStartRightUnderTheSearchField) {
  open(0);
  auto first = chooser->tableView->cellForRow({0, 0});
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(ui::windowTop(*first), ui::windowBottom(*chooser->searchBar));

  auto field = chooser->searchBar->textField();
  field->becomeFirstResponder();
  // The field gets the keyboard after this delay, not at once, so typing has to wait for it.
  mztest::ui::advance(Chooser::kBarHideDelay);
  settle();
  ASSERT_TRUE(ui::type(*field, "快递"));
  settle();
  auto results = chooser->resultsTableView();
  ASSERT_GT(results->numberOfRows(0), 0);
  auto found = results->cellForRow({0, 0});
  ASSERT_TRUE(found);
  // The results list lies below the strip over the status bar; its first row at its top.
  EXPECT_DOUBLE_EQ(ui::windowTop(*found), ui::windowTop(*results) + results->contentInset().top);
}

TEST_F(LogisticsChooserTest, AResultRowEndsTheSearchAndHandsBackItsCompany) {
  open(0);
  auto field = chooser->searchBar->textField();
  // The first request is answered with false because the bar is hidden first; the field becomes
  // first responder by itself once the delay has passed.
  EXPECT_FALSE(field->becomeFirstResponder());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  mztest::ui::advance(Chooser::kBarHideDelay);
  settle();
  ASSERT_TRUE(field->isFirstResponder());
  auto search = chooser->searchDisplayController();
  ASSERT_TRUE(search);
  EXPECT_TRUE(search->isActive());
  EXPECT_TRUE(ui::keyWindow()->viewWithTag(ViewControllerSearch::kEmptyTopViewTag));

  // Blanks and mixed case are typed on purpose: the trimming and case rules must hold through the
  // search field as well, and exactly one company is left.
  ASSERT_TRUE(ui::type(*field, "  Ems "));
  settle();
  auto results = chooser->resultsTableView();
  ASSERT_TRUE(results->superview());
  ASSERT_EQ(results->numberOfRows(0), 1);
  EXPECT_EQ(names(*results), std::vector<std::string>{"EMS"});
  // The full list keeps its row count during a search; the matches live in the results table
  // alone.
  EXPECT_EQ(chooser->tableView->numberOfRows(0), static_cast<long>(chooser->logisticsArray.size()));

  ASSERT_TRUE(ui::selectRow(*results, {0, 0}));
  settle();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].name, "EMS");
  EXPECT_FALSE(search->isActive());
  EXPECT_FALSE(nav->isNavigationBarHidden());
  // The strip over the status bar stays in the window after the search and is merely hidden, so
  // the view is looked up again and not expected to be gone.
  EXPECT_TRUE(ui::keyWindow()->viewWithTag(ViewControllerSearch::kEmptyTopViewTag)->isHidden());
  EXPECT_EQ(nav->viewControllers().back(), root);
}

// Both rounds use one chooser, so the second also proves that clearing the text left it ready for
// another search. The search is fed directly, without the field. Either way out must remove the
// placeholder, empty searchArray and leave the full list as it was.
TEST_F(LogisticsChooserTest, NoMatchShowsThePlaceholderUntilTheTextIsClearedOrCancelled) {
  open(0);
  const auto shows = [this] {
    const auto texts = ui::visibleTexts(chooser->view());
    return std::find(texts.begin(), texts.end(), Chooser::kNoMatch) != texts.end();
  };
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "cleared");
    chooser->searchStringForResult("没有这家");
    settle();
    EXPECT_EQ(chooser->resultsTableView()->numberOfRows(0), 0);
    EXPECT_TRUE(shows());
    if (cancel) {
      ASSERT_TRUE(chooser->searchBar->tapCancel());
    } else {
      chooser->searchStringForResult("");
    }
    settle();
    EXPECT_FALSE(shows());
    EXPECT_TRUE(chooser->searchArray.empty());
    EXPECT_EQ(chooser->tableView->numberOfRows(0), static_cast<long>(chooser->logisticsArray.size()));
  }
}

}  // namespace
