/*
 * Checks how navigation, status and tab bars shape the screens beneath them: either a screen runs
 * under a bar and its scroll view gets an inset, or the screen is laid below the bar and gets
 * none. A list screen with a table in a chosen place is put in a navigation stack, in tabs or in
 * both, and shown in a window. The tests then compare insets, offsets, frames and the window
 * position of the first row. Expected values are built from the bar height constants and the
 * table's own row height, so they follow a change of those.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

constexpr double kBarsBottom = Screen::kStatusBarHeight + Screen::kNavigationBarHeight;

// Where a screen keeps its scroll view.
enum class Place { IsTheView, FirstSubview, FirstSubviewBelowTheBar, SecondSubview };

// Forty rows in one section give the list enough length to scroll. Cells are dequeued with a fixed
// path, as nothing here depends on what a cell shows.
class Rows : public TableViewDataSource {
 public:
  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return 40; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath) override {
    return table.dequeueReusableCell("row", {0, 0});
  }
};

class ListScreen : public ViewController {
 public:
  // The table pointer stays null until loadView has run, so tests read it only after the screen
  // has been shown.
  explicit ListScreen(Place place = Place::FirstSubview, EdgeInsets own = {}) : place_(place), own_(own) {}

  void loadView() override {
    const Rect full = Screen::main().bounds();
    table = std::make_shared<TableView>(full);
    table->registerCell("row", CellStyle::Default);
    table->setDataSource(rows_);
    table->setContentInset(own_);
    // A list at its top stands at minus its top inset: with an own inset of 10 the offset starts
    // at -10. The bar tests build on this, since an offset at the top is expected to follow a
    // changed inset.
    table->setContentOffset({0, -own_.top});
    if (place_ == Place::IsTheView) {
      setView(table);
      return;
    }
    auto root = std::make_shared<View>(full);
    // A plain strip 10 high goes in first, which makes the table the second subview and so one
    // that gets no inset.
    if (place_ == Place::SecondSubview) root->addSubview(std::make_shared<View>(Rect(0, 0, full.width(), 10)));
    if (place_ == Place::FirstSubviewBelowTheBar) {
      // Only the frame moves; the table then starts where the bar ends, nothing of the bar lies
      // over it, and an expected inset of zero follows.
      table->setFrame(Rect(0, kBarsBottom, full.width(), full.height() - kBarsBottom));
    }
    root->addSubview(table);
    setView(root);
  }

  std::shared_ptr<TableView> table;

 private:
  Place place_;
  EdgeInsets own_;
  std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
};

// Gives the top edge of row 0 in window coordinates, or -1 when the table has no cell for that
// row, which no expected position equals.
double firstCellWindowY(const TableView& table) {
  auto cell = table.cellForRow({0, 0});
  return cell ? cell->convertRect(cell->bounds(), nullptr).minY() : -1;
}

}  // namespace

TEST(BarInsetsTest, AScreenUnderTheTranslucentBarInsetsItsScrollViewByWhatOfTheBarLiesOverIt) {
  struct Case {
    const char* name;
    Place place;
    bool barHidden = false;
    bool opaqueBar = false;
    bool optsOut = false;
    // Zero unless a case sets it, so the five cases that leave it out expect no inset.
    double top = 0;
  };
  const std::vector<Case> cases = {
      {"the view is the scroll view", Place::IsTheView, false, false, false, kBarsBottom},
      {"the first subview", Place::FirstSubview, false, false, false, kBarsBottom},
      {"placed below the bar by the screen", Place::FirstSubviewBelowTheBar},
      {"not the first subview", Place::SecondSubview},
      {"bar hidden", Place::FirstSubview, true},
      {"bar not translucent", Place::FirstSubview, false, true},
      {"the screen opts out", Place::FirstSubview, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<ListScreen>(c.place);
    screen->setAutomaticallyAdjustsScrollViewInsets(!c.optsOut);
    auto nav = NavigationController::make(std::make_shared<ViewController>());
    // The bar is set up before the push, so the pushed screen meets it in its final state on its
    // first layout.
    nav->setNavigationBarHidden(c.barHidden);
    nav->navigationBar()->setTranslucent(!c.opaqueBar);
    mztest::ui::showInWindow(nav);
    nav->pushViewController(screen, false);
    const auto& table = *screen->table;
    EXPECT_EQ(table.contentInset().top, c.top);
    EXPECT_EQ(table.contentInset().bottom, 0);
    EXPECT_EQ(table.contentOffset().y, -c.top);
    // Rows are laid from the new top: the first one starts where the bar ends, and one fewer fits.
    const double tableTop = table.convertRect(table.bounds(), nullptr).minY();
    // Both ways of clearing the bar meet in this sum: a table under the bar has the inset added to
    // its own top, while one placed below it has a lower top and adds zero.
    EXPECT_EQ(firstCellWindowY(table), tableTop + c.top);
    // Rounded up because a row cut by the bottom edge is still visible: room for 8.25 rows means 9
    // visible paths.
    const double rowsInView = std::ceil((table.bounds().height() - c.top) / table.rowHeight());
    EXPECT_EQ(table.indexPathsForVisibleRows().size(), static_cast<std::size_t>(rowsInView));
  }
}

TEST(BarInsetsTest, LayingOutAgainReplacesTheBarsAmountAndKeepsTheScreensOwnInset) {
  // The insets read top, left, bottom, right. Own values of 10 and 30 make it visible whether the
  // bar's share is added to the screen's or overwrites it.
  auto screen = std::make_shared<ListScreen>(Place::FirstSubview, EdgeInsets{10, 0, 30, 0});
  auto nav = NavigationController::make(screen);
  mztest::ui::showInWindow(nav);
  auto table = screen->table;
  EXPECT_EQ(table->contentInset(), (EdgeInsets{10 + kBarsBottom, 0, 30, 0}));
  EXPECT_EQ(table->contentOffset().y, -(10 + kBarsBottom));

  // Revealed by a pop and set as the stack again: laid out again, never inset twice.
  nav->pushViewController(std::make_shared<ListScreen>(), false);
  nav->popViewController(false);
  nav->setViewControllers({screen}, false);
  EXPECT_EQ(table->contentInset(), (EdgeInsets{10 + kBarsBottom, 0, 30, 0}));

  // Only the bar's share goes away: the top falls from 10 + kBarsBottom to 10, and the bottom
  // stays 30 throughout.
  nav->setNavigationBarHidden(true);
  EXPECT_EQ(table->contentInset(), (EdgeInsets{10, 0, 30, 0}));
  EXPECT_EQ(table->contentOffset().y, -10) << "at the top, the offset follows the top";
  nav->setNavigationBarHidden(false);
  EXPECT_EQ(table->contentInset().top, 10 + kBarsBottom);
  EXPECT_EQ(table->contentOffset().y, -(10 + kBarsBottom));

  // Scrolled into the list, the offset stays where the person left it.
  table->setContentOffset({0, 200});
  // Offset 200 is not the list's top, so here the inset changes alone; moving the offset with it
  // would make the rows jump while being read.
  nav->setNavigationBarHidden(true);
  EXPECT_EQ(table->contentInset().top, 10);
  EXPECT_EQ(table->contentOffset().y, 200);
  nav->setNavigationBarHidden(false);
  EXPECT_EQ(table->contentOffset().y, 200);
}

TEST(BarInsetsTest, ATranslucentTabBarBelowAddsABottomInsetInEitherNesting) {
  const double tabBar = Screen::kTabBarHeight;
  // Tabs inside a navigation stack (the shop's main screen) and stacks inside tabs.
  {
    auto first = std::make_shared<ListScreen>();
    auto second = std::make_shared<ListScreen>(Place::IsTheView);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({first, second});
    mztest::ui::showInWindow(NavigationController::make(tabs));
    EXPECT_EQ(first->table->contentInset(), (EdgeInsets{kBarsBottom, 0, tabBar, 0}));
    // The second table is looked at only after its tab is selected, since its view is made then.
    // Going back to the first checks that its insets were not added a second time.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(second->table->contentInset(), (EdgeInsets{kBarsBottom, 0, tabBar, 0}));
    tabs->setSelectedIndex(0);
    EXPECT_EQ(first->table->contentInset(), (EdgeInsets{kBarsBottom, 0, tabBar, 0}));
  }
  {
    auto inStack = std::make_shared<ListScreen>();
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({NavigationController::make(inStack)});
    mztest::ui::showInWindow(tabs);
    EXPECT_EQ(inStack->table->contentInset(), (EdgeInsets{kBarsBottom, 0, tabBar, 0}));
    // The content's end can be scrolled up above the tab bar.
    inStack->table->drag({0, 10000});
    const auto& t = *inStack->table;
    // The drag asks for far more than the content holds, so it stops at the limit. That limit lies
    // one tab bar height past the plain end of the content, which puts the last row's lower edge
    // on the tab bar's upper edge.
    EXPECT_EQ(t.contentOffset().y, t.contentSize().height - t.bounds().height() + tabBar);
  }
}

TEST(BarInsetsTest, ScrollingARowIntoViewPlacesItInThePartTheBarsLeaveFree) {
  auto screen = std::make_shared<ListScreen>();
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({screen});
  mztest::ui::showInWindow(NavigationController::make(tabs));
  auto& table = *screen->table;
  const double row = table.rowHeight();
  const double height = table.bounds().height();
  struct Case {
    const char* name;
    long row;
    TableScrollPosition position;
    double offset;
  };
  // Row r spans r * row to (r + 1) * row in the content. Row 20 therefore ends at 21 * row, and
  // the offset 21 * row - height + tab bar places that end just above the tab bar; for Top, its
  // start at 20 * row less kBarsBottom lands just below the navigation bar.
  const std::vector<Case> cases = {
      {"top: just below the bar", 20, TableScrollPosition::Top, 20 * row - kBarsBottom},
      {"bottom: just above the tab bar", 20, TableScrollPosition::Bottom, 21 * row - height + Screen::kTabBarHeight},
      {"none, row under the bar: down below it", 8, TableScrollPosition::None, 8 * row - kBarsBottom},
      {"none, row in view: stays", 9, TableScrollPosition::None, 8 * row - kBarsBottom},
      {"none, row under the tab bar: up above it", 20, TableScrollPosition::None,
       21 * row - height + Screen::kTabBarHeight},
      {"top of the first row: the list's top", 0, TableScrollPosition::Top, -kBarsBottom},
  };
  // The cases share one table and their order matters: those with None start from the offset the
  // case before left. Row 9 counts as in view only because row 8 was just brought below the bar.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table.scrollToRow({0, c.row}, c.position);
    EXPECT_EQ(table.contentOffset().y, c.offset);
  }
}

TEST(BarInsetsTest, AScreenThatDoesNotExtendUnderTheBarsIsLaidBelowAShownBar) {
  const Rect screen = Screen::main().bounds();
  // The height shrinks by as much as the top moves down, so the screen still ends at the window's
  // bottom edge.
  const Rect below(0, kBarsBottom, screen.width(), screen.height() - kBarsBottom);
  struct Case {
    const char* name;
    bool extends;
    bool opaqueBar;
    bool barHidden;
    Rect frame;
    double inset;
  };
  const std::vector<Case> cases = {
      {"extends, translucent bar", true, false, false, screen, kBarsBottom},
      {"does not extend", false, false, false, below, 0},
      {"extends, but the bar is opaque", true, true, false, below, 0},
      {"does not extend, bar hidden", false, false, true, screen, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = std::make_shared<ListScreen>();
    // Set before the push, so that the first layout already knows it.
    list->setExtendsUnderTopBars(c.extends);
    auto nav = NavigationController::make(std::make_shared<ViewController>());
    nav->setNavigationBarHidden(c.barHidden);
    nav->navigationBar()->setTranslucent(!c.opaqueBar);
    mztest::ui::showInWindow(nav);
    nav->pushViewController(list, false);
    EXPECT_EQ(list->view()->convertRect(list->view()->bounds(), nullptr), c.frame);
    EXPECT_EQ(list->table->contentInset().top, c.inset);
    // Frame top plus inset gives the same place whichever way the bar is cleared: 0 + kBarsBottom
    // under it, kBarsBottom + 0 below it.
    EXPECT_EQ(firstCellWindowY(*list->table), c.barHidden ? 0 : kBarsBottom) << "the first row is never under the bar";
  }
}

TEST(BarInsetsTest, HidingAndShowingTheBarMovesAScreenLaidBelowIt) {
  auto list = std::make_shared<ListScreen>();
  list->setExtendsUnderTopBars(false);
  // Also as the stack's first screen, whose view is made with the stack's.
  auto nav = NavigationController::make(list);
  mztest::ui::showInWindow(nav);
  const double height = Screen::main().bounds().height();
  EXPECT_EQ(list->view()->frame(), Rect(0, kBarsBottom, Screen::main().bounds().width(), height - kBarsBottom));
  // With the bar hidden the screen takes the whole height, status bar part included; showing it
  // again must restore the smaller frame without adding an inset.
  nav->setNavigationBarHidden(true);
  EXPECT_EQ(list->view()->frame().y(), 0);
  EXPECT_EQ(list->view()->frame().height(), height);
  nav->setNavigationBarHidden(false);
  EXPECT_EQ(list->view()->frame().y(), kBarsBottom);
  EXPECT_EQ(list->table->contentInset().top, 0);
}
