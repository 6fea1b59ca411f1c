/*
 * Puts table models behind a real table view and compares sizes, texts and the order of callbacks.
 * A model holds sections, a section holds cell models, and each cell model carries its own blocks
 * for rendering, selection, display and editing. The fixture registers the reusable cell and
 * installs one model as both data source and delegate, then reloads and lays out the table, which
 * triggers the rendering and display callbacks. Some tests also ask the model directly for
 * headers, cell models and edit rights.
 */
#include <gtest/gtest.h>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/PLSTableViewModel.h"
#include "ui/PLSmartTableModel.h"

using namespace platform;

namespace {

// Makes a cell model that renders its text into a reusable cell. Without a log the selection and
// display blocks stay unset, which lets a test mix rows with and without them. The blocks keep the
// bare log pointer, so the log has to outlive their use.
std::shared_ptr<PLSTableViewCellModel> row(const std::string& text, std::vector<std::string>* log = nullptr) {
  auto cell = std::make_shared<PLSTableViewCellModel>();
  cell->renderBlock = [text](IndexPath ip, TableView& table) {
    auto c = table.dequeueReusableCell("row", ip);
    c->textLabel()->setText(text);
    return c;
  };
  if (log) {
    cell->selectionBlock = [log, text](IndexPath, TableView&) { log->push_back("row " + text); };
    cell->willDisplayBlock = [log, text](TableViewCell&, IndexPath, TableView&) { log->push_back("shows " + text); };
  }
  return cell;
}

struct TableModelFixture : ::testing::Test {
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 320, 480));
  void SetUp() override {
    mztest::ui::showInWindow(screen);
    screen->view()->addSubview(table);
    // The render blocks dequeue under "row", so the cell is registered before a model is
    // installed.
    table->registerCell("row", CellStyle::Default);
  }
  void install(const std::shared_ptr<PLSTableViewModel>& model) {
    table->setDataSource(model);
    table->setDelegate(model);
    table->reloadData();
    // The cells have to be made before install returns, because the tests read cells and logs
    // right after it.
    table->layoutIfNeeded();
  }
};

}  // namespace

TEST_F(TableModelFixture, NewModelsAnswerTheirDefaultsThroughTheTable) {
  auto model = std::make_shared<PLSTableViewModel>();
  // A model without sections must be usable as it is and gives an empty table.
  install(model);
  EXPECT_EQ(table->numberOfSections(), 0);

  auto plain = std::make_shared<PLSTableViewSectionModel>();
  plain->cellModelArray = {row("姓名"), row("电话")};
  // The height is set for this row alone; its neighbour keeps the default of 44.
  plain->cellModelArray[1]->height = 60;
  auto titled = std::make_shared<PLSTableViewSectionModel>();
  titled->headerTitle = "地址";
  titled->footerTitle = "选填";
  titled->cellModelArray = {row("省市")};
  model->sectionModelArray = {plain, titled};
  install(model);

  ASSERT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->rectForHeader(0).height(), 24);  // even without title or view
  EXPECT_EQ(table->rectForFooter(0).height(), 24);
  EXPECT_EQ(table->rectForRow({0, 0}).height(), 44);
  EXPECT_EQ(table->rectForRow({0, 1}).height(), 60);
  EXPECT_EQ(table->cellForRow({1, 0})->textLabel()->text(), "省市");
  EXPECT_EQ(model->titleForHeader(*table, 1), "地址");
  EXPECT_EQ(model->titleForFooter(*table, 1), "选填");
  EXPECT_FALSE(model->canEditRow(*table, {0, 0}));
  EXPECT_EQ(model->cellModelAtIndexPath({1, 0}), titled->cellModelArray[0]);
  // Section 1 has one row, so row 1 lies just past its end; likewise section 2 lies just past the
  // two sections. Both give null instead of reading out of range.
  EXPECT_EQ(model->cellModelAtIndexPath({1, 1}), nullptr);
  EXPECT_EQ(model->sectionModelAtSection(2), nullptr);
}

TEST_F(TableModelFixture, ARenderedHeaderWinsOverTheStoredOne) {
  auto model = std::make_shared<PLSTableViewModel>();
  auto section = std::make_shared<PLSTableViewSectionModel>();
  section->cellModelArray = {row("a")};
  section->headerView = std::make_shared<View>();
  section->footerView = std::make_shared<View>();
  auto rendered = std::make_shared<View>();
  // The header has both a stored view and a render block, and the block wins. The footer has no
  // block and falls back to its stored view.
  section->headerViewRenderBlock = [rendered](long s, TableView&) {
    EXPECT_EQ(s, 0);
    return rendered;
  };
  model->sectionModelArray = {section};
  EXPECT_EQ(model->viewForHeader(*table, 0), rendered);
  EXPECT_EQ(model->viewForFooter(*table, 0), section->footerView);
  EXPECT_EQ(model->viewForHeader(*table, 3), nullptr);
}

TEST_F(TableModelFixture, ATapRunsTheTableCallbackBeforeTheRows) {
  std::vector<std::string> log;
  auto model = std::make_shared<PLSmartTableModel>();
  model->selectionBlock = [&](IndexPath ip, TableView&) { log.push_back("table " + std::to_string(ip.row)); };
  model->willDisplayCellBlock = [&](TableViewCell&, IndexPath ip, TableView&) {
    log.push_back("table shows " + std::to_string(ip.row));
  };
  auto section = std::make_shared<PLSTableViewSectionModel>();
  // 乙 has no log and so no callbacks of its own; the table-wide ones still run for it.
  section->cellModelArray = {row("甲", &log), row("乙")};
  model->sectionModelArray = {section};
  install(model);
  // The table-wide callback comes before the row's own, row by row, for display as well as for
  // selection.
  EXPECT_EQ(log, (std::vector<std::string>{"table shows 0", "shows 甲", "table shows 1"}));

  // Drops the display entries so that the next comparison holds selections alone.
  log.clear();
  ASSERT_TRUE(mztest::ui::selectRow(*table, {0, 0}));
  ASSERT_TRUE(mztest::ui::selectRow(*table, {0, 1}));
  EXPECT_EQ(log, (std::vector<std::string>{"table 0", "row 甲", "table 1"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));  // stays selected
}

TEST_F(TableModelFixture, ADeleteIsHandedToTheRowAndRemovesNothingByItself) {
  auto model = std::make_shared<PLSTableViewModel>();
  auto section = std::make_shared<PLSTableViewSectionModel>();
  auto editable = row("可删");
  editable->canEdit = true;
  editable->deleteConfirmationButtonTitle = "移除";
  std::vector<CellEditingStyle> commits;
  // The block records the style and leaves the section alone, so the row can disappear only if the
  // model removes it by itself.
  editable->commitEditBlock = [&](IndexPath ip, TableView&, CellEditingStyle style) {
    EXPECT_EQ(ip, (IndexPath{0, 1}));
    commits.push_back(style);
  };
  section->cellModelArray = {row("固定"), editable};
  model->sectionModelArray = {section};
  install(model);

  // Row 0 keeps the default of not being editable and therefore offers no swipe action.
  EXPECT_TRUE(table->swipeActions({0, 0}).empty());
  // The action is found by the title set on the cell model.
  ASSERT_TRUE(table->tapSwipeAction({0, 1}, "移除"));
  EXPECT_EQ(commits, std::vector<CellEditingStyle>{CellEditingStyle::Delete});
  // The row is still there after the commit; changing the data is left to the commit block.
  EXPECT_EQ(section->cellModelArray.size(), 2u);
}

TEST_F(TableModelFixture, ARowWithoutRenderCallbackIsReportedNotFatal) {
  auto model = std::make_shared<PLSTableViewModel>();
  auto section = std::make_shared<PLSTableViewSectionModel>();
  // The first cell model has no render block, and the second shows that the rows after it are
  // still drawn.
  section->cellModelArray = {std::make_shared<PLSTableViewCellModel>(), row("b")};
  model->sectionModelArray = {section};
  // The capture starts before install because the message is logged while the table asks for its
  // cells.
  mztest::LogCapture log;
  install(model);
  EXPECT_TRUE(log.contains("no render callback"));
  EXPECT_EQ(table->cellForRow({0, 1})->textLabel()->text(), "b");
}
