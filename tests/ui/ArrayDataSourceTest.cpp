/*
 * Exercises an array-backed table data source by running it behind a shown list screen and reading
 * back what the tables display. Most tests build a source over shared `Shop` pointers and hand it
 * to `use()`, which makes the table pull its rows; cells come from the screen's registration and
 * are filled by the fixture's `configure` callback. Deletes usually enter as a swipe on a table,
 * pass through the source to the delete callback, and are checked against the source's arrays. Log
 * captures confirm the refusals, and the last test compares the table with a plain list of names
 * over random steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/ArrayDataSource.h"

using namespace platform;

namespace {

// Comparing two `Shop` values compares names, while comparing two `ShopPtr` values compares
// addresses. The add and delete tests depend on that difference.
struct Shop {
  std::string name;
  bool operator==(const Shop&) const = default;
};
using ShopPtr = std::shared_ptr<Shop>;
using Source = ArrayDataSource<ShopPtr>;

// Numbers names from 0, so `shops(3, "a")` gives a0, a1, a2. Every call allocates new objects:
// items of two calls can be equal but are never the same element.
std::vector<ShopPtr> shops(int n, const std::string& prefix = "店") {
  std::vector<ShopPtr> out;
  for (int i = 0; i < n; ++i) out.push_back(std::make_shared<Shop>(Shop{prefix + std::to_string(i)}));
  return out;
}

// A list screen with a 440-point table (ten 44-point rows in view) and a search bar.
struct ListScreen : ViewController, TableViewDelegate, SearchCellSource {
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
  int mainCellsMade = 0;
  std::shared_ptr<TableView> tableview() override { return table; }
  void viewDidLoad() override {
    view()->addSubview(table);
    // Counts cells built through this registration, which lets the search test see whose
    // registration served it. Capturing `this` avoids a cycle, since the screen owns the table
    // that keeps this callback.
    table->registerCell("shop", [this](const std::string& id) {
      ++mainCellsMade;
      return std::make_shared<TableViewCell>(CellStyle::Default, id);
    });
    // `shared_from_this` needs a screen already held by a shared pointer, so this can't move into
    // a constructor.
    table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
  }
};

struct ArrayDataSourceFixture : ::testing::Test {
  std::shared_ptr<ListScreen> screen = std::make_shared<ListScreen>();
  std::vector<std::string> configured;
  // Logs each name whenever a cell is filled, so a test can clear `configured` and then see which
  // rows were filled again.
  Source::ConfigureCellBlock configure = [this](TableViewCell& cell, const ShopPtr& shop) {
    cell.textLabel()->setText(shop->name);
    configured.push_back(shop->name);
  };
  void SetUp() override { mztest::ui::showInWindow(screen); }
  // Layout comes last because the tests read cells straight afterwards, and the reload alone need
  // not have produced them.
  void use(const std::shared_ptr<Source>& source) {
    screen->table->setDataSource(source);
    screen->table->reloadData();
    screen->table->layoutIfNeeded();
  }
  // A missing cell turns into a marker text, so the comparison fails with a readable message
  // instead of dereferencing null.
  std::string rowText(IndexPath ip) const {
    auto cell = screen->table->cellForRow(ip);
    return cell ? cell->textLabel()->text() : "<no cell>";
  }
};

}  // namespace

TEST_F(ArrayDataSourceFixture, AListWithoutItemsHasOneEmptySection) {
  auto source = Source::initWithItems({}, "shop", configure);
  use(source);
  EXPECT_EQ(screen->table->numberOfSections(), 1);
  EXPECT_EQ(screen->table->numberOfRows(0), 0);
  EXPECT_EQ(source->getListItemsCount(), 0);
  // Without a search the list itself is null, yet its count still reads 0.
  EXPECT_EQ(source->getSearchListItems(), nullptr);
  EXPECT_EQ(source->getSearchListItemsCount(), 0);
}

TEST_F(ArrayDataSourceFixture, SectionsAndStripesFollowTheArrays) {
  auto source = Source::initWithSectionItems({shops(3, "a"), shops(2, "b")}, "shop", configure, true);
  use(source);
  ASSERT_EQ(screen->table->numberOfSections(), 2);
  EXPECT_EQ(screen->table->numberOfRows(1), 2);
  // The two sections hold 3 and 2 rows, so on a grouped source this count is not the total of 5.
  EXPECT_EQ(source->getListItemsCount(), 2);
  EXPECT_EQ(rowText({1, 1}), "b1");

  const Color white = Color::whiteColor(), grey = Color::rgb255(249, 249, 249);
  // The expected colours fit the parity of section plus row: {1, 0} sums to 1 and is grey, {1, 1}
  // sums to 2 and is white. A new section therefore doesn't have to start white.
  const std::vector<std::pair<IndexPath, Color>> stripes{
      {{0, 0}, white}, {{0, 1}, grey}, {{0, 2}, white}, {{1, 0}, grey}, {{1, 1}, white}};
  for (const auto& [ip, colour] : stripes) {
    SCOPED_TRACE(::testing::PrintToString(ip));
    auto cell = screen->table->cellForRow(ip);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->backgroundColor(), colour);
    EXPECT_EQ(cell->contentView()->backgroundColor(), colour);
  }

  // A flat list on a grouped source is refused and changes nothing.
  mztest::LogCapture log;
  source->setListItems(shops(9));
  EXPECT_TRUE(log.contains("with sections"));
  EXPECT_EQ(source->getListItemsCount(), 2);
}

TEST_F(ArrayDataSourceFixture, TheSearchResultsTableIsServedFromTheSearchItemsWithTheMainTablesCells) {
  auto source = Source::initWithItems(shops(4), "shop", configure);
  use(source);
  auto bar = std::make_shared<SearchBar>();
  auto search = SearchDisplayController::make(bar, screen);
  auto results = search->searchResultsTableView();
  // The same source now serves two tables, so its answers must depend on which table asks.
  results->setDataSource(source);
  results->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(screen));

  results->reloadData();
  EXPECT_EQ(results->numberOfSections(), 0);  // nothing searched yet
  // An empty search list is not the same as none: it yields one section with no rows, where the
  // unset list yielded no section.
  source->setSearchListItems({});
  results->reloadData();
  EXPECT_EQ(results->numberOfSections(), 1);
  EXPECT_EQ(results->numberOfRows(0), 0);

  source->setSearchListItems(shops(2, "搜"));
  // The main table has already built cells for its own rows, so only the increase from here on
  // belongs to the results table.
  const int madeBefore = screen->mainCellsMade;
  results->reloadData();
  results->layoutIfNeeded();
  ASSERT_EQ(results->numberOfRows(0), 2);
  auto cell = results->cellForRow({0, 1});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->textLabel()->text(), "搜1");
  EXPECT_EQ(cell->reuseIdentifier(), "shop");
  EXPECT_EQ(screen->mainCellsMade, madeBefore + 2);  // made by the main table's registration
  EXPECT_EQ(source->getSearchListItemsCount(), 2);
  EXPECT_EQ(screen->table->numberOfRows(0), 4);  // the main table still shows the list
}

TEST_F(ArrayDataSourceFixture, AddingSkipsEqualItemsAndDeletingAnswersWhetherAnythingWentAway) {
  auto list = shops(3);
  auto source = Source::initWithItems(list, "shop", configure);
  {
    mztest::LogCapture log;
    source->addItemForNoSectionList(std::make_shared<Shop>(Shop{"店1"}));  // equal to an element
    EXPECT_TRUE(log.contains(Source::kDuplicatedLog));
    EXPECT_EQ(source->getListItemsCount(), 3);
  }
  source->addItemForNoSectionList(std::make_shared<Shop>(Shop{"新店"}));
  EXPECT_EQ(source->getListItemsCount(), 4);

  struct Case {
    const char* name;
    ShopPtr item;
    bool removed;
    long countAfter;
  };
  // The cases run in order on one source and build on each other: the third removes `list[0]`,
  // which the fourth then no longer finds. Single deletes go by address, so the equal copy in the
  // first case removes nothing.
  const std::vector<Case> cases{
      {"an equal copy is not the element", std::make_shared<Shop>(Shop{"店0"}), false, 4},
      {"absent", std::make_shared<Shop>(Shop{"别家"}), false, 4},
      {"the very element", list[0], true, 3},
      {"already gone", list[0], false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::LogCapture log;
    EXPECT_EQ(source->deleteItemForNoSectionList(c.item), c.removed);
    EXPECT_EQ(source->getListItemsCount(), c.countAfter);
    EXPECT_EQ(log.contains(Source::kNotFoundLog), !c.removed);
  }

  // Removal of a list goes by equality.
  source->deleteListForNoSectionList({std::make_shared<Shop>(Shop{"店2"}), std::make_shared<Shop>(Shop{"无"})});
  // Of 店1, 店2 and 新店, the equal copy takes out 店2 and 无 matches nothing, leaving two.
  ASSERT_EQ(source->getListItemsCount(), 2);
  EXPECT_EQ((*source->itemAtIndexPath({0, 0}))->name, "店1");
  // A row past the end answers null, so callers must check before dereferencing.
  EXPECT_EQ(source->itemAtIndexPath({0, 5}), nullptr);

  // No search list was set in this test, so the first add has to work without one; the second is
  // dropped as a duplicate.
  source->addSearchItemForNoSectionList(list[1]);
  source->addSearchItemForNoSectionList(list[1]);
  EXPECT_EQ(source->getSearchListItemsCount(), 1);
}

TEST_F(ArrayDataSourceFixture, APredicateFindsTheFirstMatch) {
  auto list = shops(9);
  auto flat = Source::initWithItems(list, "shop", configure);
  // The returned predicate holds its own copy of the names, since the argument is gone once `pick`
  // returns.
  auto pick = [](std::set<std::string> names) {
    return [names](const ShopPtr& s) { return names.count(s->name) != 0; };
  };
  // Both 店4 and 店7 match; the lower row wins.
  EXPECT_EQ(flat->itemIndexWithPredicate(pick({"店4", "店7"})), (IndexPath{0, 4}));
  EXPECT_EQ(flat->itemIndexWithPredicate(pick({"无"})), std::nullopt);
  auto grouped = Source::initWithSectionItems({shops(2, "a"), shops(3, "b")}, "shop", configure);
  EXPECT_EQ(grouped->itemIndexWithPredicate(pick({"b2"})), (IndexPath{1, 2}));
}

TEST_F(ArrayDataSourceFixture, EditingIsAskedOfTheCallbacks) {
  auto source = Source::initWithItems(shops(3), "shop", configure);
  use(source);
  EXPECT_FALSE(source->canEditRow(*screen->table, {0, 0}));
  source->putCanEditIndexCellBlock([](const ShopPtr& s) { return s->name == "店1"; }, [](const ShopPtr&) {});
  EXPECT_FALSE(source->canEditRow(*screen->table, {0, 0}));
  EXPECT_TRUE(source->canEditRow(*screen->table, {0, 1}));
  // Row 0, refused by the per-item block just before, becomes editable once the block for all
  // cells says yes.
  source->putCanEditAllCellBlock([] { return true; }, [](const ShopPtr&) {});
  EXPECT_TRUE(source->canEditRow(*screen->table, {0, 0}));
}

TEST_F(ArrayDataSourceFixture, DeletingARowTellsTheScreenAndReloadsTheVisibleRowsBelow) {
  auto source = Source::initWithItems(shops(12), "shop", configure);
  std::vector<std::string> deleted;
  source->putCanEditAllCellBlock([] { return true; }, [&](const ShopPtr& s) { deleted.push_back(s->name); });
  use(source);
  // 440 points divided by 44 per row shows 10 of the 12 rows, leaving two below the view.
  ASSERT_EQ(screen->table->indexPathsForVisibleRows().size(), 10u);
  // Drops the names from the first load, so that what is found later was filled because of the
  // delete.
  configured.clear();

  mztest::LogCapture log;
  ASSERT_TRUE(screen->table->tapSwipeAction({0, 3}, "删除"));
  EXPECT_TRUE(log.contains(Source::kDeletedLog));
  EXPECT_EQ(deleted, std::vector<std::string>{"店3"});
  EXPECT_EQ(source->getListItemsCount(), 11);
  EXPECT_EQ(screen->table->numberOfRows(0), 11);
  // Rows 3 to 9 must now show 店4 to 店10. 店10 was out of view before the delete, and each of these
  // rows must have been configured again, not just moved.
  for (long row = 3; row < 10; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rowText({0, row}), "店" + std::to_string(row + 1));
    EXPECT_NE(std::find(configured.begin(), configured.end(), "店" + std::to_string(row + 1)), configured.end());
  }
  EXPECT_EQ(rowText({0, 2}), "店2");
}

TEST_F(ArrayDataSourceFixture, DeletesThatCannotBeDoneSoundlyChangeNothing) {
  auto source = Source::initWithItems(shops(3), "shop", configure);
  use(source);
  {
    SCOPED_TRACE("no delete callback");
    mztest::LogCapture log;
    // Calls the source directly, because without callbacks it reports no row as editable.
    source->commitEditingStyle(*screen->table, CellEditingStyle::Delete, {0, 1});
    EXPECT_TRUE(log.contains("no delete callback"));
    EXPECT_EQ(source->getListItemsCount(), 3);
  }
  int calls = 0;
  source->putCanEditAllCellBlock([] { return true; }, [&](const ShopPtr&) { ++calls; });
  {
    SCOPED_TRACE("another style");
    mztest::LogCapture log;
    source->commitEditingStyle(*screen->table, CellEditingStyle::Insert, {0, 1});
    EXPECT_TRUE(log.contains(Source::kEditedLog));
  }
  {
    SCOPED_TRACE("outside the list");
    // Row 7 of a three-item list must neither reach the callback nor remove anything; the checks
    // after this block cover the other style too.
    source->commitEditingStyle(*screen->table, CellEditingStyle::Delete, {0, 7});
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(source->getListItemsCount(), 3);
  EXPECT_EQ(screen->table->numberOfRows(0), 3);
}

TEST_F(ArrayDataSourceFixture, ACallbackThatAlreadyRemovedTheItemLosesNoOtherRow) {
  auto list = shops(4);
  auto source = Source::initWithItems(list, "shop", configure);
  // The source stores the callback, so a shared pointer captured there would keep the source alive
  // forever.
  std::weak_ptr<Source> weak = source;
  source->putCanEditAllCellBlock([] { return true; },
                                 [weak](const ShopPtr& s) { EXPECT_TRUE(weak.lock()->deleteItemForNoSectionList(s)); });
  use(source);
  // The callback has already removed `list[1]`, so index 1 now holds `list[2]`. Erasing by the old
  // index as well would leave only two items.
  ASSERT_TRUE(screen->table->tapSwipeAction({0, 1}, "删除"));
  ASSERT_EQ(source->getListItemsCount(), 3);
  EXPECT_EQ(source->getListItems(), (std::vector<ShopPtr>{list[0], list[2], list[3]}));
}

TEST_F(ArrayDataSourceFixture, DeletingASearchResultDeletesThatResultNotTheMainRowAtItsIndex) {
  auto list = shops(4);
  auto source = Source::initWithItems(list, "shop", configure);
  std::vector<std::string> deleted;
  source->putCanEditAllCellBlock([] { return true; }, [&](const ShopPtr& s) { deleted.push_back(s->name); });
  use(source);
  auto search = SearchDisplayController::make(std::make_shared<SearchBar>(), screen);
  auto results = search->searchResultsTableView();
  results->setDataSource(source);
  results->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(screen));
  // The results are in a different order from the main list: row 0 is `list[3]` here but `list[0]`
  // there, so mixing up the two indexes would show. The deleted item has to leave both lists.
  source->setSearchListItems({list[3], list[2]});
  results->reloadData();

  ASSERT_TRUE(results->tapSwipeAction({0, 0}, "删除"));
  EXPECT_EQ(deleted, std::vector<std::string>{"店3"});
  EXPECT_EQ(*source->getSearchListItems(), std::vector<ShopPtr>{list[2]});
  EXPECT_EQ(source->getListItems(), (std::vector<ShopPtr>{list[0], list[1], list[2]}));
  EXPECT_EQ(results->numberOfRows(0), 1);
}

TEST_F(ArrayDataSourceFixture, DeletingFromAGroupedListTakesTheRowOfItsSection) {
  auto source = Source::initWithSectionItems({shops(2, "a"), shops(3, "b")}, "shop", configure);
  std::vector<std::string> deleted;
  source->putCanEditAllCellBlock([] { return true; }, [&](const ShopPtr& s) { deleted.push_back(s->name); });
  use(source);
  ASSERT_TRUE(screen->table->tapSwipeAction({1, 1}, "删除"));
  EXPECT_EQ(deleted, std::vector<std::string>{"b1"});
  EXPECT_EQ(source->getSectionListItems()[0].size(), 2u);
  // Stops the test if the section is too short, since the next line indexes its second element.
  ASSERT_EQ(source->getSectionListItems()[1].size(), 2u);
  EXPECT_EQ(source->getSectionListItems()[1][1]->name, "b2");
}

TEST_F(ArrayDataSourceFixture, RandomDeletesAndScrollsKeepEveryVisibleRowOnItsItem) {
  // A new seed each run varies the steps; the trace prints it on failure so the run can be
  // repeated.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  auto source = Source::initWithItems(shops(40), "shop", configure, true);
  std::vector<std::string> model;  // what the list must hold, in order
  for (int i = 0; i < 40; ++i) model.push_back("店" + std::to_string(i));
  source->putCanEditAllCellBlock([] { return true; }, [](const ShopPtr&) {});
  use(source);

  // About two steps in three delete, so 60 steps can use up all 40 items; the loop then ends
  // before it would pick from an empty table.
  for (int step = 0; step < 60 && !model.empty(); ++step) {
    if (random() % 3 == 0) {
      // With 40 rows this is 1760 - 440 = 1320. Once ten or fewer rows remain the difference is
      // zero or negative, and the clamp keeps the distribution's range valid.
      const double maxOffset = std::max(0.0, screen->table->contentSize().height - screen->table->bounds().height());
      screen->table->setContentOffset({0, std::floor(std::uniform_real_distribution<double>(0, maxOffset)(random))});
    } else {
      const auto visible = screen->table->indexPathsForVisibleRows();
      // An empty list here would make the modulo below divide by zero.
      ASSERT_FALSE(visible.empty());
      const IndexPath ip = visible[random() % visible.size()];
      ASSERT_TRUE(screen->table->tapSwipeAction(ip, "删除"));
      model.erase(model.begin() + ip.row);
    }
    // Must hold before the loop, which uses the table's row numbers to index `model`.
    ASSERT_EQ(screen->table->numberOfRows(0), static_cast<long>(model.size()));
    for (const auto& ip : screen->table->indexPathsForVisibleRows()) {
      SCOPED_TRACE("step " + std::to_string(step) + " row " + std::to_string(ip.row));
      auto cell = screen->table->cellForRow(ip);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->textLabel()->text(), model[static_cast<std::size_t>(ip.row)]);
      // A delete shifts the rows below by one and so flips their stripe: the item from row 4 moves
      // to row 3 and must change colour with it.
      EXPECT_EQ(cell->backgroundColor(), ArrayDataSourceBase::stripeColor(ip));
    }
  }
}
