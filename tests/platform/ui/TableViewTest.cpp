#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

// Rows named "s.r", with a record of every cell asked for and every delegate report.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<long> counts{20};
  std::map<long, std::string> titles;
  std::map<IndexPath, double> heights;
  std::vector<IndexPath> asked;
  long heightsAsked = 0;
  std::vector<std::string> reports;
  bool editable = true;
  std::vector<TableViewRowAction> actions;

  long numberOfSections(TableView&) override { return static_cast<long>(counts.size()); }
  long numberOfRows(TableView&, long s) override { return counts[static_cast<std::size_t>(s)]; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    asked.push_back(ip);
    auto cell = t.dequeueReusableCell("Cell", ip);
    cell->textLabel()->setText(std::to_string(ip.section) + "." + std::to_string(ip.row));
    return cell;
  }
  std::optional<std::string> titleForHeader(TableView&, long s) override {
    auto it = titles.find(s);
    return it == titles.end() ? std::nullopt : std::optional(it->second);
  }
  bool canEditRow(TableView&, IndexPath) override { return editable; }
  void commitEditingStyle(TableView& t, CellEditingStyle, IndexPath ip) override {
    reports.push_back("commit " + std::to_string(ip.row));
    --counts[static_cast<std::size_t>(ip.section)];
    t.deleteRows({ip});
  }
  std::map<long, double> headerHeights;
  std::optional<double> heightForHeader(TableView&, long s) override {
    auto it = headerHeights.find(s);
    return it == headerHeights.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<double> heightForRow(TableView&, IndexPath ip) override {
    ++heightsAsked;
    auto it = heights.find(ip);
    return it == heights.end() ? std::nullopt : std::optional(it->second);
  }
  void willDisplayCell(TableView&, TableViewCell&, IndexPath ip) override { reports.push_back("show " + std::to_string(ip.row)); }
  void didSelectRow(TableView&, IndexPath ip) override { reports.push_back("select " + std::to_string(ip.row)); }
  void didDeselectRow(TableView&, IndexPath ip) override { reports.push_back("deselect " + std::to_string(ip.row)); }
  std::vector<TableViewRowAction> editActionsForRow(TableView&, IndexPath) override { return actions; }
};

struct TableFixture : ::testing::Test {
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
  void SetUp() override {
    table->registerCell("Cell", CellStyle::Default);
    table->setDataSource(rows);
    table->setDelegate(rows);
  }
  std::vector<std::string> visibleTexts() {
    std::vector<std::string> out;
    for (const auto& ip : table->indexPathsForVisibleRows()) out.push_back(table->cellForRow(ip)->textLabel()->text());
    return out;
  }
};

}  // namespace

TEST_F(TableFixture, OnlyRowsInTheVisibleWindowGetCellsAndCellsAreReused) {
  table->reloadData();
  EXPECT_EQ(table->contentSize().height, 20 * 44);
  EXPECT_EQ(rows->asked.size(), 10u);  // 440 / 44
  EXPECT_EQ(table->visibleCells().size(), 10u);
  const auto firstCell = table->cellForRow({0, 0});
  table->setContentOffset({0, 44 * 10});
  EXPECT_EQ(visibleTexts().front(), "0.10");
  EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
  // Ten cells were made at first; scrolling a page reused them instead of making more.
  std::set<TableViewCell*> distinct;
  for (const auto& c : table->visibleCells()) distinct.insert(c.get());
  EXPECT_TRUE(distinct.count(firstCell.get()));
  // A half-visible row counts as visible.
  table->setContentOffset({0, 22});
  EXPECT_EQ(table->indexPathsForVisibleRows().size(), 11u);
}

TEST_F(TableFixture, LayoutHeightsFromTheDelegateTitlesAndDefaults) {
  rows->counts = {2, 1};
  rows->titles[1] = "B";
  rows->heights[{0, 1}] = 60;
  table->setTableHeaderView(std::make_shared<View>(Rect(0, 0, 320, 30)));
  table->reloadData();
  EXPECT_EQ(table->rectForRow({0, 0}), Rect(0, 30, 320, 44));
  EXPECT_EQ(table->rectForRow({0, 1}), Rect(0, 74, 320, 60));
  EXPECT_EQ(table->rectForHeader(0).height(), 0);
  EXPECT_EQ(table->rectForHeader(1), Rect(0, 134, 320, 22));
  EXPECT_EQ(table->rectForRow({1, 0}).y(), 156);
  EXPECT_EQ(table->contentSize().height, 200);
  ASSERT_NE(table->headerViewForSection(1), nullptr);
  EXPECT_NE(mztest::ui::findByText(table->headerViewForSection(1), "B"), nullptr);
  EXPECT_EQ(table->rectForRow({5, 0}), Rect());
}

// A grouped table sets its sections apart with a header and a footer gap where the screen gives no
// heights; what a screen sets, by the table's heights or its delegate's, stays its own.
TEST(GroupedTableTest, SectionsGetTheSystemsGapUnlessTheScreenSetsItsOwn) {
  const double gap = TableView::kGroupedSectionGap;
  struct Case {
    const char* name;
    std::optional<double> tableHeader;            // the screen's setSectionHeaderHeight
    std::map<long, double> delegateHeaders;       // the screen's delegate's answers
    double firstRow, secondSectionsRow;
  };
  const std::vector<Case> cases = {
      {"no heights given", std::nullopt, {}, gap, gap + 88 + gap + gap},
      {"the table's own header height", 5, {}, 5, 5 + 88 + gap + 5},
      {"the delegate's heights, 0 too", std::nullopt, {{0, 0}, {1, 30}}, 0, 88 + gap + 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rows = std::make_shared<Rows>();
    rows->counts = {2, 1};
    rows->headerHeights = c.delegateHeaders;
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 440), TableViewStyle::Grouped);
    if (c.tableHeader) table->setSectionHeaderHeight(*c.tableHeader);
    table->registerCell("Cell", CellStyle::Default);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    EXPECT_EQ(table->rectForRow({0, 0}).y(), c.firstRow);
    EXPECT_EQ(table->rectForRow({1, 0}).y(), c.secondSectionsRow);
    EXPECT_EQ(table->rectForFooter(1).height(), gap);
  }
  // A plain table keeps its untitled sections together.
  auto rows = std::make_shared<Rows>();
  rows->counts = {2, 1};
  auto plain = std::make_shared<TableView>(Rect(0, 0, 320, 440));
  plain->registerCell("Cell", CellStyle::Default);
  plain->setDataSource(rows);
  plain->setDelegate(rows);
  plain->reloadData();
  EXPECT_EQ(plain->rectForRow({1, 0}).y(), 88);
}

// A grouped table's white rows stand on the system's grey (#EFEFF4) in its gaps and below its last
// section; a plain table shows what lies under it, and a screen's own colour stays its own.
TEST(GroupedTableTest, SectionsStandOnTheSystemsGreyUnlessTheScreenGivesAColour) {
  const Color grey = Color::rgb255(239, 239, 244), white = Color::whiteColor(), own = Color::rgb255(243, 244, 245);
  struct Case {
    const char* name;
    TableViewStyle style;
    std::optional<Color> given;
    Color ground;  // in the gap above the first section and below the last
  };
  const std::vector<Case> cases = {
      {"grouped", TableViewStyle::Grouped, std::nullopt, grey},
      {"grouped, the screen's own colour", TableViewStyle::Grouped, own, own},
      {"plain: what lies under it", TableViewStyle::Plain, std::nullopt, white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_shared<View>(Rect(0, 0, 320, 300));
    form->setBackgroundColor(white);
    auto rows = std::make_shared<Rows>();
    rows->counts = {2};
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 300), c.style);
    if (c.given) table->setBackgroundColor(*c.given);
    table->registerCell("Cell", CellStyle::Default);
    table->setDataSource(rows);
    table->setDelegate(rows);
    form->addSubview(table);
    table->reloadData();
    const auto picture = form->renderImage(1);
    const auto near = [](Color a, Color b) {
      return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
    };
    const Rect row = table->rectForRow({0, 0});
    EXPECT_TRUE(near(picture->pixel(300, static_cast<int>(row.midY())), white)) << "the row stays white";
    if (row.y() >= 2) EXPECT_TRUE(near(picture->pixel(160, static_cast<int>(row.y()) / 2), c.ground)) << "the gap above";
    EXPECT_TRUE(near(picture->pixel(160, 290), c.ground)) << "below the last section";
  }
}

// A section's title: in a grouped list small grey words on the list's own grey, as the phone draws
// a form's notes; in a plain list a pale band in bold words over the rows.
TEST(GroupedTableTest, ASectionTitleStandsOnTheGroupedGreyInSmallGreyWords) {
  const Color grey = Color::rgb255(239, 239, 244), band = Color::white(0.97);
  struct Case {
    const char* name;
    TableViewStyle style;
    Color ground;  // beside the title's words
    Color words;
    double size;
    bool bold;
  };
  const std::vector<Case> cases = {
      {"grouped", TableViewStyle::Grouped, grey, Color::rgb255(109, 109, 114), 13, false},
      {"plain", TableViewStyle::Plain, band, Color::white(0.43), 14, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_shared<Window>(Rect(0, 0, 320, 300));
    form->setBackgroundColor(Color::whiteColor());
    auto rows = std::make_shared<Rows>();
    rows->counts = {1, 1};
    rows->titles = {{1, "仅在8点至22点发送"}};
    rows->headerHeights = {{1, 30}};
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 300), c.style);
    table->registerCell("Cell", CellStyle::Default);
    table->setDataSource(rows);
    table->setDelegate(rows);
    form->addSubview(table);
    table->reloadData();
    const auto title = std::dynamic_pointer_cast<Label>(mztest::ui::findByText(table, "仅在8点至22点发送"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font().pointSize, c.size);
    EXPECT_EQ(title->font().bold, c.bold);
    const auto picture = form->renderImage(1);
    const Rect heading = table->rectForHeader(1);
    const auto pixel = picture->pixel(310, static_cast<int>(heading.midY()));
    EXPECT_NEAR(pixel.red, c.ground.red, 0.01);
    EXPECT_NEAR(pixel.blue, c.ground.blue, 0.01);
    const auto drawn = mztest::ui::drawnColour(*form, "仅在8点至22点发送");
    EXPECT_NEAR(drawn.red, c.words.red, 0.01);
    EXPECT_NEAR(drawn.blue, c.words.blue, 0.01);
  }
}

// A reload placed before its fill makes the cells where they will be seen and no others, for an
// offset that grows, shrinks or stays; the scroll is still reported.
TEST_F(TableFixture, AReloadPlacedFirstMakesOnlyTheCellsInViewThere) {
  struct Case {
    const char* name;
    double before;
    std::function<void(TableView&)> place;
    double offset;
    std::string first;
  };
  for (const auto& c : std::vector<Case>{
           {"to the last row", 0, [](TableView& t) { t.scrollToRow({0, 19}, TableScrollPosition::Bottom, false); }, 440, "0.10"},
           {"back towards the top", 440, [](TableView& t) { t.setContentOffset({0, 88}); }, 88, "0.2"},
           {"kept", 220, [](TableView&) {}, 220, "0.5"},
       }) {
    SCOPED_TRACE(c.name);
    table->setContentOffset({0, c.before});
    table->reloadData();
    rows->asked.clear();
    rows->reports.clear();
    int scrolled = 0;
    const auto id = table->addObserver([&](ScrollView&, ScrollView::Property p) { scrolled += p == ScrollView::Property::ContentOffset; });
    table->reloadData(c.place);
    table->removeObserver(id);
    EXPECT_EQ(table->contentOffset().y, c.offset);
    EXPECT_EQ(visibleTexts().front(), c.first);
    EXPECT_EQ(rows->asked, table->indexPathsForVisibleRows()) << "each cell in view made once, none elsewhere";
    EXPECT_EQ(rows->reports.size(), rows->asked.size()) << "each shown once";
    EXPECT_EQ(scrolled, c.before != c.offset ? 1 : 0);
  }
}

// A cell comes from the table already sized to its row, as the phone's does, so a screen that lays
// a view by the cell's bounds as it configures it (a field filling the row, a line at its foot,
// without a resizing mask) fits the row, a new cell or one reused from a row of another height.
TEST(TableCellSizeTest, ADequeuedCellHasItsRowsHeightAndTheTablesWidth) {
  struct Filled : TableViewDataSource, TableViewDelegate {
    std::vector<double> heights{80, 30, 60};
    std::map<IndexPath, Rect> seen;
    long numberOfSections(TableView&) override { return 1; }
    long numberOfRows(TableView&, long) override { return static_cast<long>(heights.size()); }
    std::optional<double> heightForRow(TableView&, IndexPath ip) override { return heights[static_cast<std::size_t>(ip.row)]; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
      auto cell = t.dequeueReusableCell(ip.row == 2 ? "Unknown" : "Cell", ip);
      seen[ip] = cell->bounds();
      auto foot = cell->viewWithTag(7);
      if (!foot) {
        foot = std::make_shared<View>();
        foot->setTag(7);
        cell->addSubview(foot);
      }
      foot->setFrame(Rect(0, cell->bounds().height() - 1, cell->bounds().width(), 1));
      return cell;
    }
  };
  mztest::LogCapture log;  // the unregistered identifier's default cell is logged
  auto rows = std::make_shared<Filled>();
  auto table = std::make_shared<TableView>(Rect(0, 0, 300, 30));
  table->registerCell("Cell", CellStyle::Default);
  table->setDataSource(rows);
  table->setDelegate(rows);
  table->reloadData();
  table->setContentOffset({0, 80});  // the first row's cell is reused for the second
  table->setContentOffset({0, 110});
  const std::vector<Rect> expected = {Rect(0, 0, 300, 80), Rect(0, 0, 300, 30), Rect(0, 0, 300, 60)};
  for (long r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rows->seen[(IndexPath{0, r})], expected[static_cast<std::size_t>(r)]);
  }
  auto cell = table->cellForRow({0, 2});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->viewWithTag(7)->frame(), Rect(0, 59, 300, 1)) << "the foot line lies at the row's foot";
}

TEST_F(TableFixture, ReloadingRowsAsksOnlyForThoseRows) {
  table->reloadData();
  rows->asked.clear();
  table->reloadRows({{0, 2}, {0, 15}});
  EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 2}}));
  rows->asked.clear();
  table->reloadSections({0});
  EXPECT_EQ(rows->asked.size(), 10u);
}

TEST_F(TableFixture, DeletingARowShiftsTheCellsBelowAndAsksForTheNewlyVisibleOne) {
  table->reloadData();
  rows->asked.clear();
  rows->counts[0] = 19;
  table->deleteRows({{0, 3}});
  EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 9}}));
  const auto texts = visibleTexts();
  EXPECT_EQ(texts[2], "0.2");
  EXPECT_EQ(texts[3], "0.4");
}

// A moved row: the cells between keep what they show and shift by one, the moved row alone is
// made again, and rows of one height ask no other height.
TEST_F(TableFixture, MovingARowMakesOnlyThatRowAgain) {
  struct Case {
    const char* name;
    IndexPath from, to;
    std::map<IndexPath, double> heights;  // after the move
    std::vector<IndexPath> made;
    std::vector<std::string> shown;  // the first five rows in view
    long heightsAsked;
  };
  const Case cases[] = {
      {"up within the view", {0, 5}, {0, 1}, {}, {{0, 1}}, {"0.0", "0.1", "0.1", "0.2", "0.3"}, 1},
      {"from below the view to the top", {0, 15}, {0, 0}, {}, {{0, 0}}, {"0.0", "0.0", "0.1", "0.2", "0.3"}, 1},
      {"down within the view", {0, 1}, {0, 3}, {}, {{0, 3}}, {"0.0", "0.2", "0.3", "0.3", "0.4"}, 1},
      {"down out of the view", {0, 2}, {0, 12}, {}, {{0, 9}}, {"0.0", "0.1", "0.3", "0.4", "0.5"}, 1},
      {"in place", {0, 3}, {0, 3}, {}, {{0, 3}}, {"0.0", "0.1", "0.2", "0.3", "0.4"}, 1},
      {"over a taller first row", {0, 6}, {0, 1}, {{{0, 0}, 100}}, {{0, 1}}, {"0.0", "0.1", "0.1", "0.2", "0.3"}, 1},
      {"across rows of other heights", {0, 4}, {0, 0}, {{{0, 1}, 100}}, {{0, 0}}, {"0.0", "0.0", "0.1", "0.2", "0.3"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rows->heights.clear();
    // Before the move the taller row stood where the move leaves it.
    for (const auto& [ip, h] : c.heights) {
      IndexPath before = ip;
      if (ip.row >= std::min(c.from.row, c.to.row) && ip.row <= std::max(c.from.row, c.to.row) && !(ip == c.to))
        before.row += c.from.row < c.to.row ? 1 : -1;
      rows->heights[before] = h;
    }
    table->reloadData();
    const Rect lastBefore = table->rectForRow({0, 19});
    rows->heights = c.heights;
    rows->asked.clear();
    rows->heightsAsked = 0;
    table->moveRow(c.from, c.to);
    EXPECT_EQ(rows->asked, c.made);
    EXPECT_EQ(rows->heightsAsked, c.heightsAsked);
    auto shown = visibleTexts();
    shown.resize(5);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(table->rectForRow({0, 19}), lastBefore);
    for (long r = 0; r < 19; ++r) EXPECT_EQ(table->rectForRow({0, r}).maxY(), table->rectForRow({0, r + 1}).y()) << r;
    EXPECT_EQ(table->rectForRow(c.to).height(), c.heights.count(c.to) ? c.heights.at(c.to) : 44);
  }
}

TEST_F(TableFixture, AMoveThatChangesARowsHeightOrDisagreesWithTheDataSourceReloads) {
  table->reloadData();
  rows->heights[{0, 0}] = 80;
  rows->asked.clear();
  table->moveRow({0, 4}, {0, 0});
  EXPECT_EQ(rows->asked.size(), 10u) << "every row in view made again";
  EXPECT_EQ(table->rectForRow({0, 1}).y(), 80);
  rows->counts[0] = 21;
  rows->asked.clear();
  table->moveRow({0, 2}, {0, 0});
  EXPECT_EQ(table->numberOfRows(0), 21);
}

// 20 rows of 44 in a 440-high table: the last offset is 440.
TEST_F(TableFixture, ShrinkingContentPullsAnOffsetPastItsNewEndBack) {
  struct Case {
    const char* name;
    double offset;
    long keep;  // rows left after deleting from the end
    bool dragging;
    double expected;
  };
  const std::vector<Case> cases = {
      {"at the end", 440, 15, false, 220},
      {"shorter than the table", 300, 4, false, 0},
      {"still inside", 100, 15, false, 100},
      {"a pull past the end stays", 500, 15, false, 500},
      {"a finger on the table", 440, 15, true, 440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rows->counts = {20};
    table->setContentOffset({0, 0});
    table->reloadData();
    table->setContentOffset({0, c.offset});
    if (c.dragging) table->beginDragging();
    std::vector<IndexPath> gone;
    for (long r = c.keep; r < 20; ++r) gone.push_back({0, r});
    rows->counts = {c.keep};
    table->deleteRows(gone);
    EXPECT_EQ(table->contentOffset().y, c.expected);
    if (c.dragging) {
      table->endDragging();
      continue;
    }
    if (c.expected != c.offset) {  // pulled back: the last row is in view
      ASSERT_FALSE(visibleTexts().empty());
      EXPECT_EQ(visibleTexts().back(), "0." + std::to_string(c.keep - 1));
    }
  }
}

TEST_F(TableFixture, AnUpdateThatDisagreesWithTheDataSourceIsLoggedAndReloaded) {
  table->reloadData();
  mztest::LogCapture log;
  table->deleteRows({{0, 3}});  // the data source still says 20
  EXPECT_TRUE(log.contains("after deleting 1 of 20"));
  EXPECT_EQ(table->numberOfRows(0), 20);
  EXPECT_EQ(visibleTexts()[3], "0.3");
  rows->counts[0] = 22;
  table->insertRows({{0, 0}});
  EXPECT_TRUE(log.contains("after inserting 1 into 20"));
  EXPECT_EQ(table->numberOfRows(0), 22);
}

TEST_F(TableFixture, ACellForAnUnregisteredIdentifierIsLoggedNotFatal) {
  mztest::LogCapture log;
  auto cell = table->dequeueReusableCell("Nope", IndexPath{0, 0});
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(log.contains("no cell registered for identifier \"Nope\""));
  EXPECT_EQ(table->dequeueReusableCell("Nope"), nullptr);
}

TEST_F(TableFixture, TappingRowsSelectsScrollsAndReports) {
  table->reloadData();
  EXPECT_TRUE(mztest::ui::selectRow(*table, {0, 15}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 15}));
  EXPECT_NE(table->cellForRow({0, 15}), nullptr);
  EXPECT_TRUE(table->cellForRow({0, 15})->isSelected());
  EXPECT_TRUE(mztest::ui::selectRow(*table, {0, 14}));
  const std::vector<std::string> tail(rows->reports.end() - 3, rows->reports.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"select 15", "deselect 15", "select 14"}));
  EXPECT_FALSE(mztest::ui::selectRow(*table, {0, 99}));
  table->setAllowsSelection(false);
  EXPECT_FALSE(mztest::ui::selectRow(*table, {0, 1}));
}

TEST_F(TableFixture, SwipingOffersDeleteOrTheDelegatesActions) {
  table->reloadData();
  auto actions = table->swipeActions({0, 1});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].title, "删除");
  EXPECT_TRUE(table->tapSwipeAction({0, 1}, "删除"));
  EXPECT_EQ(rows->reports.back().rfind("show", 0), 0u);
  EXPECT_NE(std::find(rows->reports.begin(), rows->reports.end(), "commit 1"), rows->reports.end());
  EXPECT_EQ(table->numberOfRows(0), 19);

  Application::shared().setPreferredLanguage("en");
  EXPECT_EQ(table->deleteButtonTitle({0, 0}), "Delete");
  int pinned = -1;
  rows->actions = {{TableViewRowAction::Style::Normal, "置顶", std::nullopt, [&](const TableViewRowAction&, IndexPath ip) {
                      pinned = static_cast<int>(ip.row);
                    }}};
  EXPECT_TRUE(table->tapSwipeAction({0, 4}, "置顶"));
  EXPECT_EQ(pinned, 4);
  EXPECT_FALSE(table->tapSwipeAction({0, 4}, "删除"));
  rows->editable = false;
  EXPECT_TRUE(table->swipeActions({0, 4}).empty());
}

TEST(TableViewCellTest, StylesPlaceTheirLabels) {
  struct Case {
    CellStyle style;
    CellAccessory accessory;
    bool image;
    double textX;
    double detailRight;
  };
  // 320 wide; text "ab" (17 pt: 17 wide); detail "cd" (17 pt in value-1, 12 pt in subtitle).
  const std::vector<Case> cases = {
      {CellStyle::Default, CellAccessory::None, false, 15, 0},
      {CellStyle::Default, CellAccessory::None, true, 15 + 20 + 15, 0},
      {CellStyle::Value1, CellAccessory::None, false, 15, 305},
      {CellStyle::Value1, CellAccessory::DisclosureIndicator, false, 15, 320 - 33 - 15},
      {CellStyle::Subtitle, CellAccessory::None, false, 15, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    auto cell = std::make_shared<TableViewCell>(c.style, "x");
    cell->setFrame(Rect(0, 0, 320, 44));
    cell->setAccessoryType(c.accessory);
    cell->textLabel()->setText("ab");
    if (cell->detailTextLabel()) cell->detailTextLabel()->setText("cd");
    if (c.image) cell->imageView()->setImage(Image::withColor(Color::black(), {20, 20}));
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().x(), c.textX);
    if (c.detailRight > 0) {
      EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().maxX(), c.detailRight);
    }
    if (c.style == CellStyle::Subtitle) {
      EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().y(), cell->textLabel()->frame().maxY());
    }
  }
  EXPECT_EQ(std::make_shared<TableViewCell>()->detailTextLabel(), nullptr);
}

// The arrow and the tick are strokes, not blocks: the middle of the arrow's left side and the
// tick's top-left corner show the row's ground, the arrow's tip and the tick's foot are drawn.
TEST(TableViewCellTest, TheArrowAndTheTickAreDrawnAsStrokes) {
  struct Case {
    CellAccessory accessory;
    Point ground, stroke;
  };
  // 320 x 44: the arrow's box is (297, 15.5, 8, 13), the tick's (291, 16.5, 14, 11).
  for (const auto& c : {Case{CellAccessory::DisclosureIndicator, {298, 22}, {303.5, 22}},
                        Case{CellAccessory::Checkmark, {292, 18}, {296, 26}}}) {
    SCOPED_TRACE(static_cast<int>(c.accessory));
    auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "x");
    cell->setFrame(Rect(0, 0, 320, 44));
    cell->setBackgroundColor(Color::whiteColor());
    cell->setAccessoryType(c.accessory);
    cell->layoutIfNeeded();
    auto picture = cell->renderImage(1);
    EXPECT_EQ(picture->pixel(static_cast<int>(c.ground.x), static_cast<int>(c.ground.y)), Color::whiteColor());
    EXPECT_NE(picture->pixel(static_cast<int>(c.stroke.x), static_cast<int>(c.stroke.y)), Color::whiteColor());
  }
}

// A cell lays its own views out against its content view as it is dequeued, before any layout:
// the content view is then as large as the cell, so a value label put at its right edge, resizing
// with it, stays in the row when the row takes its height and its accessory.
TEST(TableViewCellTest, TheContentViewStartsAsLargeAsTheCell) {
  auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "x");
  const auto content = cell->contentView();
  EXPECT_DOUBLE_EQ(content->bounds().width(), 320);
  EXPECT_DOUBLE_EQ(content->bounds().height(), 44);
  auto value = std::make_shared<Label>(Rect(content->bounds().width() - 200, 0, 200, 44));
  value->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleHeight);
  content->addSubview(value);
  cell->setAccessoryType(CellAccessory::DisclosureIndicator);
  cell->setFrame(Rect(0, 0, 320, 45));
  cell->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(value->frame().maxX(), content->bounds().width());
  EXPECT_DOUBLE_EQ(value->frame().y(), 0);
  EXPECT_DOUBLE_EQ(value->frame().height(), 45);
}

// Rows draw their separators as the phone does: a hairline under each row from the separator
// inset (the cell's own where it set one, else the table's); a grouped section is closed by lines
// across its top and bottom; a table without lines draws none.
TEST(TableSeparatorTest, RowsDrawTheirHairlinesByStyleAndInset) {
  const Color standard = Color::rgb255(200, 199, 204), chosen = Color::rgb255(232, 233, 235);
  const Color white = Color::whiteColor();
  struct Case {
    const char* name;
    TableViewStyle style;
    std::optional<Color> colour;
    std::optional<double> tableInset, cellInset;
    bool lines;
    // Pixels of the rows: the first row's top at x 5, its bottom at x 5 and x 12, the last row's
    // bottom at x 5.
    Color firstTop, firstBottomAt5, firstBottomAt12, lastBottomAt5;
  };
  const std::vector<Case> cases = {
      {"plain", TableViewStyle::Plain, std::nullopt, std::nullopt, std::nullopt, true, white, white, white, white},
      {"plain, table inset 10", TableViewStyle::Plain, chosen, 10.0, std::nullopt, true, white, white, chosen, white},
      {"plain, the cell's own inset 0", TableViewStyle::Plain, chosen, 10.0, 0.0, true, white, chosen, chosen, chosen},
      {"grouped", TableViewStyle::Grouped, std::nullopt, std::nullopt, std::nullopt, true, standard, white, white, standard},
      {"no lines", TableViewStyle::Grouped, chosen, std::nullopt, std::nullopt, false, white, white, white, white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rows = std::make_shared<Rows>();
    rows->counts = {2};
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 440), c.style);
    table->registerCell("Cell", CellStyle::Default);
    table->setDataSource(rows);
    if (c.colour) table->setSeparatorColor(*c.colour);
    if (c.tableInset) table->setSeparatorInset({0, *c.tableInset, 0, 0});
    if (!c.lines) table->setSeparatorStyle(TableSeparatorStyle::None);
    table->reloadData();
    auto first = table->cellForRow({0, 0}), last = table->cellForRow({0, 1});
    ASSERT_TRUE(first && last);
    if (c.cellInset) first->setSeparatorInset({0, *c.cellInset, 0, 0}), last->setSeparatorInset({0, *c.cellInset, 0, 0});
    const auto top = first->renderImage(2), bottom = last->renderImage(2);
    const int foot = static_cast<int>(first->bounds().height() * 2) - 1;
    EXPECT_EQ(top->pixel(10, 0), c.firstTop);
    EXPECT_EQ(top->pixel(10, foot), c.firstBottomAt5);
    EXPECT_EQ(top->pixel(24, foot), c.firstBottomAt12);
    EXPECT_EQ(bottom->pixel(10, foot), c.lastBottomAt5);
    // Past the inset every row has its line, in the table's colour, where the table draws lines.
    EXPECT_EQ(top->pixel(100, foot), c.lines ? c.colour.value_or(standard) : white);
  }
}

// A 320 x 440 plain table of one section of default rows, loaded; the caller keeps the rows (a
// table holds its data source weakly).
namespace {
std::shared_ptr<TableView> loadedTable(const std::shared_ptr<Rows>& rows, long count) {
  rows->counts = {count};
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
  table->registerCell("Cell", CellStyle::Default);
  table->setDataSource(rows);
  table->reloadData();
  return table;
}
}  // namespace

// A row's separator lies above its content, as on the phone: a row whose content view is filled
// still shows its line, past the inset, over the fill.
TEST(TableSeparatorTest, TheLineLiesOverAFilledContentView) {
  const Color fill = Color::rgb255(250, 240, 230), line = Color::rgb255(200, 199, 204);
  auto rows = std::make_shared<Rows>();
  auto table = loadedTable(rows, 2);
  auto row = table->cellForRow({0, 0});
  ASSERT_TRUE(row);
  row->contentView()->setBackgroundColor(fill);
  const auto picture = row->renderImage(2);
  const int foot = static_cast<int>(row->bounds().height() * 2) - 1;
  EXPECT_EQ(picture->pixel(100, foot), line);
  EXPECT_EQ(picture->pixel(10, foot), fill) << "inside the inset the fill shows";
  EXPECT_EQ(picture->pixel(100, foot - 2), fill);
}

// A table in edit mode puts its rows in edit mode, those it shows and those it makes later; a row's
// content then moves right by the editing control's room unless the row is told not to indent, and
// comes back when the table leaves edit mode.
TEST(TableViewCellTest, EditModeMovesTheContentAsideForTheControl) {
  for (const bool indent : {true, false}) {
    SCOPED_TRACE(indent);
    auto rows = std::make_shared<Rows>();
    auto table = loadedTable(rows, 30);
    auto shown = table->cellForRow({0, 0});
    ASSERT_TRUE(shown);
    shown->setShouldIndentWhileEditing(indent);
    table->setEditing(true, true);
    const double room = indent ? TableViewCell::kEditingIndent : 0;
    EXPECT_TRUE(shown->isEditing());
    EXPECT_DOUBLE_EQ(shown->contentView()->frame().x(), room);
    EXPECT_DOUBLE_EQ(shown->contentView()->frame().maxX(), 320);
    table->setContentOffset({0, 25 * 44});
    auto later = table->cellForRow({0, 29});
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->isEditing());
    // A row made again from the pool keeps what it was told.
    EXPECT_DOUBLE_EQ(later->contentView()->frame().x(), later->shouldIndentWhileEditing() ? TableViewCell::kEditingIndent : 0);
    table->setEditing(false, true);
    EXPECT_FALSE(later->isEditing());
    EXPECT_DOUBLE_EQ(later->contentView()->frame().x(), 0);
    EXPECT_DOUBLE_EQ(later->contentView()->frame().width(), 320);
  }
}

// The picture and the text label are made when first asked for. Asked late (the cell shown), they
// still take their places: after the parts the cell's maker put in first, picture, text, detail,
// and are laid out as if made at the start.
TEST(TableViewCellTest, APictureOrTextAskedLateTakesItsPlace) {
  struct Own : TableViewCell {
    std::shared_ptr<View> part = std::make_shared<View>(Rect(0, 0, 10, 10));
    Own() : TableViewCell(CellStyle::Subtitle, "own") { contentView()->addSubview(part); }
  };
  struct Case {
    bool pictureFirst;  // the order they are asked in
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.pictureFirst);
    auto cell = std::make_shared<Own>();
    cell->setFrame(Rect(0, 0, 320, 44));
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    window->addSubview(cell);
    cell->detailTextLabel()->setText("cd");
    cell->layoutIfNeeded();
    const auto box = cell->contentView();
    // Neither was made: only the maker's part and the detail, which sits alone in the middle.
    ASSERT_EQ(box->subviews().size(), 2u);
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().midY(), 22);
    const auto picture = [&] { cell->imageView()->setImage(Image::withColor(Color::black(), {20, 20})); };
    const auto text = [&] { cell->textLabel()->setText("ab"); };
    if (c.pictureFirst) picture(), text();
    else text(), picture();
    const std::vector<View*> order = {cell->part.get(), cell->imageView().get(), cell->textLabel().get(),
                                      cell->detailTextLabel().get()};
    std::vector<View*> shown;
    for (const auto& v : box->subviews()) shown.push_back(v.get());
    EXPECT_EQ(shown, order);
    EXPECT_EQ(cell->textLabel()->window(), window) << "a part made late joins the window";
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().x(), 15 + 20 + 15);
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().y(), cell->textLabel()->frame().maxY());
  }
}

TEST_F(TableFixture, PositionsMapBackToRowsAcrossSectionsAndGaps) {
  rows->counts = {3, 0, 2};
  rows->titles[2] = "C";
  rows->heights[{0, 1}] = 0;
  table->reloadData();
  struct Case {
    double y;
    std::optional<IndexPath> row;
  };
  const std::vector<Case> cases = {
      {0, IndexPath{0, 0}}, {43.9, IndexPath{0, 0}}, {44, IndexPath{0, 2}}, {87.9, IndexPath{0, 2}},
      {88, std::nullopt},  // the header of the third section
      {110, IndexPath{2, 0}}, {197.9, IndexPath{2, 1}}, {198, std::nullopt}, {-1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, c.y}), c.row);
  }
  // The zero-high row is never visible.
  EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 2}, {2, 0}, {2, 1}}));
}

TEST_F(TableFixture, TheSectionsInViewTheTitledSectionsAndTheRowCountFollowTheLayout) {
  // Sections from the top: 3 rows (0-132), none and untitled (no height, at 132), a heading and 2
  // rows (132-242), 10 rows (242-682), a heading alone (682-704); the window is 440 high.
  rows->counts = {3, 0, 2, 10, 0};
  rows->titles = {{2, "C"}, {4, "E"}};
  table->reloadData();
  EXPECT_EQ(table->numberOfRowsInAllSections(), 15);
  EXPECT_EQ(table->sectionsWithTitles(), (std::vector<long>{2, 4}));
  struct Case {
    double offset;
    std::pair<long, long> inView;
    std::vector<long> headings;  // the heading views placed
  };
  const std::vector<Case> cases = {
      {0, {0, 4}, {2}},
      {132, {1, 4}, {2}},  // the empty section on the window's top edge is in view; the first is not
      {243, {3, 5}, {4}},  // the first row of the fourth section is just in view
      {264, {3, 5}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    table->setContentOffset({0, c.offset});
    EXPECT_EQ(table->sectionsInView(), c.inView);
    std::vector<long> headings;
    for (long s = 0; s < table->numberOfSections(); ++s) {
      if (table->headerViewForSection(s)) headings.push_back(s);
    }
    EXPECT_EQ(headings, c.headings);
    const auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_GE(visible.front().section, c.inView.first);
    EXPECT_LT(visible.back().section, c.inView.second);
  }

  // A title that comes or goes is seen at the next layout.
  rows->titles = {{0, "A"}};
  rows->counts = {3};
  table->reloadData();
  EXPECT_EQ(table->sectionsWithTitles(), (std::vector<long>{0}));
  EXPECT_EQ(table->numberOfRowsInAllSections(), 3);
  table->setFrame(Rect(0, 0, 320, 0));
  EXPECT_EQ(table->sectionsInView(), (std::pair<long, long>{0, 0})) << "a table without height shows nothing";
}

TEST(ExtensionTest, EveryLabelAndCellReachesTheInstalledExtensions) {
  // Extensions outlive the per-test reset, so this test takes its own down whatever happens.
  struct Uninstall {
    ~Uninstall() {
      Label::setMoveExtension(nullptr);
      TableViewCell::setLayoutExtension(nullptr);
      TableViewCell::setLayoutMarginsExtension(nullptr);
    }
  } uninstall;
  int moves = 0;
  Label::setMoveExtension([&](Label& l) {
    ++moves;
    if (l.tag() == 7) l.setFont(Font::system(12));
  });
  TableViewCell::setLayoutExtension([](TableViewCell& c) {
    auto label = c.textLabel();
    label->setFrame(Rect(20, label->frame().y(), label->frame().width(), label->frame().height()));
  });
  TableViewCell::setLayoutMarginsExtension([](const TableViewCell& c) -> std::optional<EdgeInsets> {
    if (c.tag() == 1) return EdgeInsets{0, 10, 0, 0};
    return std::nullopt;
  });
  auto holder = std::make_shared<View>();
  auto label = std::make_shared<Label>();
  label->setTag(7);
  holder->addSubview(label);
  label->removeFromSuperview();
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(label->font().pointSize, 12);

  auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "c");
  cell->setTag(1);
  cell->textLabel()->setText("x");
  cell->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(cell->textLabel()->frame().x(), 20);
  EXPECT_EQ(cell->layoutMargins(), (EdgeInsets{0, 10, 0, 0}));
  cell->setTag(2);
  EXPECT_EQ(cell->layoutMargins(), (EdgeInsets{8, 8, 8, 8}));
}

// A screen that keeps its own cell and changes its detail text after it was shown reloads the
// table: the cell comes back laid out by the new text, not cut to the old one's width.
TEST(TableViewCellTest, AKeptCellShownAgainIsLaidOutByItsNewTexts) {
  struct One : TableViewDataSource {
    std::shared_ptr<TableViewCell> cell = std::make_shared<TableViewCell>(CellStyle::Value1, "kept");
    long numberOfSections(TableView&) override { return 1; }
    long numberOfRows(TableView&, long) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) override { return cell; }
  };
  auto rows = std::make_shared<One>();
  rows->cell->textLabel()->setText("可提现余额");
  rows->cell->detailTextLabel()->setText("...");
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
  table->setDataSource(rows);
  table->reloadData();
  const auto detail = rows->cell->detailTextLabel();
  for (const std::string text : {"2000.00", "8.5", "123456.78"}) {
    SCOPED_TRACE(text);
    detail->setText(text);
    table->reloadData();
    EXPECT_DOUBLE_EQ(detail->frame().width(), FontMetrics::width(text, detail->font()));
    EXPECT_DOUBLE_EQ(detail->frame().maxX(), 305);
  }
}

// A plain list's heading stays at its top while its section's rows scroll under it (drawn over
// them), and the section's end pushes it away; a grouped list's headings scroll with their rows.
TEST(TableHeadingTest, APlainListPinsTheHeadingOfTheSectionAtItsTop) {
  struct Case {
    TableViewStyle style;
    double offset;
    std::optional<double> first, second;  // the headings' y, none: not shown
  };
  const std::vector<Case> cases = {
      {TableViewStyle::Plain, 0, 0, std::nullopt},
      {TableViewStyle::Plain, 100, 100, std::nullopt},
      {TableViewStyle::Plain, 890, 880, 902},  // the next section pushes the first heading up
      {TableViewStyle::Plain, 910, std::nullopt, 910},
      {TableViewStyle::Grouped, 100, std::nullopt, std::nullopt},
      {TableViewStyle::Grouped, 890, std::nullopt, 916},  // below the first section's footer gap
  };
  for (const auto& c : cases) {
    auto rows = std::make_shared<Rows>();
    rows->counts = {20, 20};
    rows->titles = {{0, "A"}, {1, "B"}};
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 440), c.style);
    table->registerCell("Cell", CellStyle::Default);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    table->setContentOffset({0, c.offset});
    const std::string where = "offset " + std::to_string(c.offset);
    for (const auto& [section, expected] : {std::pair{0L, c.first}, std::pair{1L, c.second}}) {
      auto heading = table->headerViewForSection(section);
      ASSERT_EQ(heading != nullptr, expected.has_value()) << where << ", section " << section;
      if (!heading) continue;
      EXPECT_EQ(heading->frame().y(), *expected) << where << ", section " << section;
      // Drawn over the rows under it.
      const auto& views = table->subviews();
      const auto at = std::find(views.begin(), views.end(), heading);
      for (const auto& cell : table->visibleCells()) EXPECT_LT(std::find(views.begin(), views.end(), cell), at) << where;
    }
  }
}
