/*
 * Runs a search bar, its display controller and a screen together, as typing, the search button
 * and cancel move them through a search. The screen is delegate of both bar and controller and
 * data source of the results table, and it logs the callbacks so tests can compare their order.
 * The fixture's start() wires these objects and puts the screen in a window, and what must differ
 * from the defaults is mostly set before it. Other tests read drawn pixels, hit-test the screen or
 * ask the controller for its table directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

class SearchScreen : public ViewController,
                     public SearchDisplayDelegate,
                     public SearchBarDelegate,
                     public TableViewDataSource {
 public:
  std::vector<std::string> log;
  std::vector<std::string> results;
  // The answer given when the controller asks whether to reload for a new text. When false, the
  // results table keeps its old rows until the screen reloads it.
  bool liveReload = true;
  std::optional<Rect> resultsFrame;  // where the screen lays the results as they show
  long numberOfRows(TableView&, long) override { return static_cast<long>(results.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    log.push_back("cell " + std::to_string(ip.row));
    // Relies on start() having registered "R" with the results table.
    auto c = t.dequeueReusableCell("R", ip);
    c->textLabel()->setText(results[static_cast<std::size_t>(ip.row)]);
    return c;
  }
  void searchDisplayControllerDidBeginSearch(SearchDisplayController&) override { log.push_back("begin"); }
  void searchDisplayControllerDidEndSearch(SearchDisplayController&) override { log.push_back("end"); }
  void searchDisplayControllerWillShowResultsTable(SearchDisplayController&, TableView& table) override {
    log.push_back("show");
    // Set while the table is about to show, so the controller still has the last word on where the
    // table ends up.
    if (resultsFrame) table.setFrame(*resultsFrame);
  }
  void searchDisplayControllerDidHideResultsTable(SearchDisplayController&, TableView&) override { log.push_back("hide"); }
  bool searchDisplayControllerShouldReloadForSearchString(SearchDisplayController&, const std::string& t) override {
    log.push_back("ask " + t);
    return liveReload;
  }
  void searchBarSearchButtonClicked(SearchBar&) override { log.push_back("search"); }
};

struct SearchFixture : ::testing::Test {
  std::shared_ptr<SearchScreen> screen = std::make_shared<SearchScreen>();
  std::shared_ptr<SearchBar> bar = std::make_shared<SearchBar>();
  std::shared_ptr<SearchDisplayController> sdc;
  // Reads screen and bar at the time of the call, so a test may configure or replace them first.
  // Each call makes a new controller.
  void start() {
    sdc = SearchDisplayController::make(bar, screen);
    screen->view()->addSubview(bar);
    bar->setDelegate(std::static_pointer_cast<SearchBarDelegate>(screen));
    sdc->setDelegate(std::static_pointer_cast<SearchDisplayDelegate>(screen));
    // Asking for the results table creates it, which also settles its style. The identifier is
    // registered before the data source is set because cellForRow dequeues by it.
    sdc->searchResultsTableView()->registerCell("R", CellStyle::Default);
    sdc->setSearchResultsDataSource(std::static_pointer_cast<TableViewDataSource>(screen));
    mztest::ui::showInWindow(screen);
  }
};

}  // namespace

TEST_F(SearchFixture, TheBarsFieldSitsWhereTheKitLooksForIt) {
  start();
  ASSERT_FALSE(bar->subviews().empty());
  const auto& inner = bar->subviews()[0]->subviews();
  // Stops the test before index 1 is read from a list too short for it.
  ASSERT_GE(inner.size(), 2u);
  EXPECT_EQ(inner[1], bar->textField());
  EXPECT_EQ(screen->searchDisplayController(), sdc);
}

// The placeholder follows the field's magnifier glass, never its edge, also in a field a screen
// restyled without a border: idle, glass and word stand together in the middle of the field; while
// the person edits they move to its left, 7 points in, and what is typed starts where the
// placeholder did.
TEST_F(SearchFixture, ThePlaceholderFollowsTheGlassCentredWhileIdle) {
  bar->setFrame(Rect(0, 64, 320, 44));
  bar->setPlaceholder("搜索");
  auto field = bar->textField();
  field->setBorderStyle(TextBorderStyle::None);
  field->setBackgroundColor(Color::whiteColor());
  field->layer().setCornerRadius(5);
  start();
  auto window = screen->view()->window();
  ASSERT_NE(window, nullptr);
  // Measured once while the field is idle. Every later look scans this same box, and the distances
  // to the left edge are taken from it.
  const Rect at = field->convertRectToWindow(field->bounds());

  struct Seen {
    // -1 means nothing was found, which the checks for at least 0 below turn into a clear failure.
    double glassLeft = -1, glassRight = -1;  // the glass's grey ink, in points
    double wordsLeft = -1, wordsRight = -1;  // the first and last character drawn in the field
  };
  // Renders the window afresh at each call. The glass is found by its colour in the pixels, the
  // words by the list of drawn texts, so the two are located independently.
  const auto look = [&](const std::string& words) {
    Seen seen;
    screen::Drawing drawing;
    const auto picture = screen::screenPicture(*window, &drawing);
    const double s = picture->scale();
    // The box is in points and the picture in pixels, hence the scale. At a scale of 2, a field
    // from 64 to 108 points covers pixel rows 128 to 215.
    const int y0 = static_cast<int>(at.y() * s), y1 = static_cast<int>(at.maxY() * s);
    for (int x = static_cast<int>(at.x() * s); x < static_cast<int>(at.maxX() * s); ++x) {
      for (int y = y0; y < y1; ++y) {
        const auto p = picture->pixel(x, y);
        // The glass's grey (142, 142, 147), darker than the placeholder's.
        if (p.red > 0.5 && p.red < 0.6 && p.blue > p.red) {
          if (seen.glassLeft < 0) seen.glassLeft = x / s;
          // Columns run from left to right, so the last match leaves the right edge. The 1 added
          // takes the far side of the pixel: at a scale of 2, column 30 spans 15 to 15.5 points.
          seen.glassRight = (x + 1) / s;
        }
      }
    }
    for (const auto& t : drawing.texts) {
      // Only this field's own drawing of exactly these words counts, and an empty glyph list must
      // be skipped before its first and last glyphs are read.
      if (t.owner != field.get() || t.text != words || t.glyphs.empty()) continue;
      seen.wordsLeft = t.glyphs.front().box.x();
      seen.wordsRight = t.glyphs.back().box.maxX();
    }
    return seen;
  };

  const Seen idle = look("搜索");
  ASSERT_GE(idle.glassLeft, 0) << "the glass is drawn";
  ASSERT_GE(idle.wordsLeft, 0) << "the placeholder is drawn";
  EXPECT_GT(idle.wordsLeft, idle.glassRight) << "the placeholder follows the glass";
  // Glass and word are centred as one group, so the middle is taken from the glass's left edge to
  // the word's right edge.
  EXPECT_NEAR((idle.glassLeft + idle.wordsRight) / 2, at.midX(), 3) << "glass and placeholder stand in the middle";

  ASSERT_TRUE(mztest::ui::type(*field, ""));  // the keyboard comes to the field, nothing typed yet
  const Seen editing = look("搜索");
  EXPECT_NEAR(editing.glassLeft - at.x(), SearchField::kGlassInset, 1) << "the glass moves to the field's left";
  EXPECT_GT(editing.wordsLeft, editing.glassRight);
  EXPECT_LT(editing.wordsLeft - at.x(), 40);

  ASSERT_TRUE(mztest::ui::type(*field, "龙井"));
  EXPECT_EQ(look("龙井").wordsLeft, editing.wordsLeft) << "what is typed starts where the placeholder did";
  EXPECT_TRUE(field->resignFirstResponder());
  EXPECT_EQ(look("龙井").wordsLeft, editing.wordsLeft) << "a field holding words keeps them at its left";
}

TEST_F(SearchFixture, TypingShowsTheResultsTableWithTheNoResultLabel) {
  start();
  EXPECT_TRUE(mztest::ui::type(*bar->textField(), "茶"));
  EXPECT_TRUE(sdc->isActive());
  EXPECT_TRUE(sdc->isShowingResults());
  EXPECT_EQ(sdc->searchResultsTableView()->superview(), screen->view());
  // The table shows before the screen is asked about the text. No "cell" entry appears because the
  // results are still empty.
  EXPECT_EQ(screen->log, (std::vector<std::string>{"begin", "show", "ask 茶"}));
  auto label = mztest::ui::findByText(sdc->searchResultsTableView(), "无结果");
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->isHidden());
  EXPECT_NE(bar->cancelButton(), nullptr);

  // The screen searches on the search button, not on every keystroke.
  screen->liveReload = false;
  // Two results now exist, but with live reload off the next keystroke must not bring them into
  // the table.
  screen->results = {"红茶", "绿茶"};
  EXPECT_TRUE(mztest::ui::type(*bar->textField(), "叶"));
  EXPECT_TRUE(sdc->searchResultsTableView()->visibleCells().empty());
  EXPECT_TRUE(mztest::ui::pressReturn(*bar->textField()));
  EXPECT_EQ(screen->log.back(), "search");
  // The search button only reports to the screen, so the screen's own reload is what makes the two
  // cells.
  sdc->searchResultsTableView()->reloadData();
  EXPECT_EQ(sdc->searchResultsTableView()->visibleCells().size(), 2u);

  screen->log.clear();
  // The field holds "茶叶" by now, and erasing goes character by character: the screen is asked
  // about "茶" and then about the empty text. The results are gone before cancel is tapped, and
  // cancel then ends the search.
  EXPECT_TRUE(mztest::ui::eraseText(*bar->textField()));
  EXPECT_FALSE(sdc->isShowingResults());
  EXPECT_TRUE(bar->tapCancel());
  EXPECT_FALSE(sdc->isActive());
  // The emptied text is asked about too, so a screen can drop its results.
  EXPECT_EQ(screen->log, (std::vector<std::string>{"ask 茶", "ask ", "hide", "end"}));
  EXPECT_EQ(bar->text(), "");
}

// A screen that lays the results over its whole view (or from a fixed 64 points, the phone's place
// below a bar moved under the status bar) must still leave its field and cancel button under a
// finger, and the list beneath them must not show through the results.
TEST_F(SearchFixture, TheResultsLieUnderTheBarWhereverTheScreenLaysThem) {
  for (const auto& [name, given] : {std::pair{"over the whole view", std::optional<Rect>(Rect(0, 0, 320, 568))},
                                    std::pair{"the display's own place", std::optional<Rect>()}}) {
    SCOPED_TRACE(name);
    // Fresh objects for each case, so no text, log or search state carries over. They must be in
    // place before start() wires them.
    screen = std::make_shared<SearchScreen>();
    bar = std::make_shared<SearchBar>(Rect(0, 0, 320, 100));
    screen->resultsFrame = given;
    start();
    ASSERT_TRUE(mztest::ui::type(*bar->textField(), "茶"));
    auto table = sdc->searchResultsTableView();
    // The bar is 100 high, so the table must begin at 100 even where the screen asked for 0, and
    // must still reach the bottom of the view.
    EXPECT_EQ(table->frame().y(), 100);
    EXPECT_EQ(table->frame().maxY(), screen->view()->bounds().height());
    EXPECT_EQ(table->backgroundColor(), Color::whiteColor());
    auto& root = *screen->view();
    // The casts give field and button one common type, so that both fit in a single list.
    for (const std::shared_ptr<View>& part : {std::static_pointer_cast<View>(bar->textField()),
                                              std::static_pointer_cast<View>(bar->cancelButton())}) {
      ASSERT_NE(part, nullptr);
      // The hit test starts from the root view, so the part's centre has to be expressed in the
      // root's coordinates.
      const Rect place = part->convertRect(part->bounds(), &root);
      auto hit = root.hitTest({place.midX(), place.midY()});
      // The touch may land on a view inside the part, so belonging to the bar is what counts, not
      // being the part itself.
      EXPECT_TRUE(hit && hit->isDescendantOf(*bar));
    }
    ASSERT_TRUE(bar->tapCancel());
  }
}

TEST_F(SearchFixture, TheNoResultLabelSpeaksTheSystemsLanguage) {
  Application::shared().setPreferredLanguage("en");
  start();
  mztest::ui::type(*bar->textField(), "x");
  EXPECT_NE(mztest::ui::findByText(sdc->searchResultsTableView(), "No Results"), nullptr);
  // The result is in place before the typing, so the reload this causes finds one row and hides
  // the label.
  screen->results = {"x1"};
  mztest::ui::type(*bar->textField(), "y");
  EXPECT_TRUE(sdc->noResultsLabel()->isHidden());
}

// Builds the controller without start(), which would create the table before a style could be
// chosen. The first request for the table makes it with the style set so far. A later change is
// logged and refused: the same table stays and the style still reads as Grouped.
TEST_F(SearchFixture, TheResultsTableTakesTheChosenStyleUntilItExists) {
  sdc = SearchDisplayController::make(bar, screen);
  EXPECT_EQ(sdc->searchResultsTableViewStyle(), TableViewStyle::Plain);
  sdc->setSearchResultsTableViewStyle(TableViewStyle::Grouped);
  auto table = sdc->searchResultsTableView();
  EXPECT_EQ(table->style(), TableViewStyle::Grouped);

  mztest::LogCapture log;
  sdc->setSearchResultsTableViewStyle(TableViewStyle::Plain);
  EXPECT_TRUE(log.contains("its style stays"));
  EXPECT_EQ(sdc->searchResultsTableView(), table);
  EXPECT_EQ(sdc->searchResultsTableViewStyle(), TableViewStyle::Grouped);
}
