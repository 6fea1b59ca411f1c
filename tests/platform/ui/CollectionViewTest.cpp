/*
 * Checks a collection view's flow layout and its selection rules through a small grid that serves
 * as both data source and delegate. Layout is tested by exact frames and by which items an offset
 * leaves visible, selection by the order of the delegate's calls and by the paths left selected.
 */
#include <gtest/gtest.h>

#include "platform/ui/CollectionView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {
struct Grid : CollectionViewDataSource, CollectionViewDelegate {
  // One entry per section, holding its number of items; a test changes it before reloadData, which
  // is when the view is filled.
  std::vector<long> counts{7};
  std::vector<std::string> log;
  long numberOfSections(CollectionView&) override { return static_cast<long>(counts.size()); }
  long numberOfItems(CollectionView&, long s) override { return counts[static_cast<std::size_t>(s)]; }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& c, IndexPath ip) override {
    return c.dequeueReusableCell("G", ip);
  }
  void didSelectItem(CollectionView&, IndexPath ip) override { log.push_back("select " + std::to_string(ip.row)); }
  void didDeselectItem(CollectionView&, IndexPath ip) override { log.push_back("deselect " + std::to_string(ip.row)); }
};
}  // namespace

TEST(CollectionViewTest, FlowLayoutWrapsItemsIntoLinesPerSection) {
  CollectionViewFlowLayout layout;
  layout.itemSize = {100, 80};
  layout.minimumInteritemSpacing = 5;
  layout.minimumLineSpacing = 10;
  layout.sectionInset = {10, 5, 10, 5};
  auto grid = std::make_shared<Grid>();
  grid->counts = {4, 1};
  auto view = std::make_shared<CollectionView>(Rect(0, 0, 320, 300), layout);
  view->registerCell("G", [](const std::string& id) { return std::make_shared<CollectionViewCell>(id); });
  view->setDataSource(grid);
  view->setDelegate(grid);
  view->reloadData();
  // Three items of 100 with gaps of 5 fit in 310 (320 less the insets).
  EXPECT_EQ(view->frameForItem({0, 0}), Rect(5, 10, 100, 80));
  // Two steps of 100 + 5 from the left inset: 5 + 210 = 215. The three items end at 315, exactly
  // at the right inset, so the fourth wraps.
  EXPECT_EQ(view->frameForItem({0, 2}), Rect(215, 10, 100, 80));
  EXPECT_EQ(view->frameForItem({0, 3}), Rect(5, 100, 100, 80));
  // The first section ends at 100 + 80 + 10 = 190, and the second adds its own top inset of 10.
  // Its item ends at 280, and the bottom inset brings the content to 290.
  EXPECT_EQ(view->frameForItem({1, 0}), Rect(5, 200, 100, 80));
  EXPECT_EQ(view->contentSize().height, 290);
  EXPECT_EQ(view->visibleCells().size(), 5u);
  // The view now covers 185 to 485. The first section's last line ended at 180, so only the second
  // section's item remains.
  view->setContentOffset({0, 185});
  EXPECT_EQ(view->indexPathsForVisibleItems(), (std::vector<IndexPath>{{1, 0}}));
}

TEST(CollectionViewTest, SelectionIsSingleUnlessMultipleIsAllowed) {
  auto grid = std::make_shared<Grid>();
  auto view = std::make_shared<CollectionView>(Rect(0, 0, 320, 400));
  view->setDataSource(grid);
  view->setDelegate(grid);
  // Capturing starts before reloadData, because the missing registration is logged while cells are
  // made.
  mztest::LogCapture log;
  view->reloadData();
  // Cells of an unregistered identifier are logged and still made.
  EXPECT_TRUE(log.contains("no cell registered for identifier \"G\""));
  EXPECT_EQ(view->visibleCells().size(), 7u);
  EXPECT_TRUE(view->tapItem({0, 1}));
  EXPECT_TRUE(view->tapItem({0, 2}));
  // The old item is deselected before the new one is reported as selected.
  EXPECT_EQ(grid->log, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
  view->setAllowsMultipleSelection(true);
  EXPECT_TRUE(view->tapItem({0, 3}));
  // With multiple selection a second tap on an item takes it out again, while item 2, chosen under
  // the single rule, stays selected.
  EXPECT_TRUE(view->tapItem({0, 3}));
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 2}}));
  // The section holds items 0 to 6, so this path has nothing to tap.
  EXPECT_FALSE(view->tapItem({0, 9}));
}
