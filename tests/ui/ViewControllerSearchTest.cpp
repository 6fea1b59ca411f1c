/*
 * Tests the search behaviour that a screen gains by mixing in ViewControllerSearch, using a small
 * screen that is its own search delegate and data source. Typing makes the search controller ask
 * the delegate whether to reload; the mixin answers and later restyles the label that the empty
 * results show. Label changes made through the screen wait until the current turn is over, so the
 * tests look once before settle() and once after it. Other tests cover the strip under the status
 * bar, the insets around the keyboard and the look of the bar.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/UIViewController+Search.h"

using namespace platform;

namespace {

struct SearchingScreen : ViewController, ViewControllerSearch, TableViewDataSource {
  std::shared_ptr<SearchBar> bar = std::make_shared<SearchBar>();
  std::shared_ptr<SearchDisplayController> search;
  std::vector<std::string> reloadAnswers;
  // Zero rows keep the results empty, which is when the label under test appears.
  long rows = 0;

  // The wiring is done here and not in a constructor, because shared_from_this() works only once a
  // shared pointer owns the screen.
  void viewDidLoad() override {
    view()->addSubview(bar);
    search = SearchDisplayController::make(bar, shared_from_this());
    search->setDelegate(std::dynamic_pointer_cast<SearchDisplayDelegate>(shared_from_this()));
    search->setSearchResultsDataSource(std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this()));
  }
  // Passes the question on to the mixin and records each answer with its text, so a test can check
  // both the order and the outcome.
  bool searchDisplayControllerShouldReloadForSearchString(SearchDisplayController& c,
                                                          const std::string& text) override {
    const bool answer = shouldReloadTableForSearchString(text, c);
    reloadAnswers.push_back(text + (answer ? ":YES" : ":NO"));
    return answer;
  }
  long numberOfRows(TableView&, long) override { return rows; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    return t.dequeueReusableCell("c", ip);
  }
};

struct SearchFixture : ::testing::Test {
  std::shared_ptr<SearchingScreen> screen = std::make_shared<SearchingScreen>();
  void SetUp() override { mztest::ui::showInWindow(screen); }
  std::shared_ptr<Label> resultLabel() { return screen->search->noResultsLabel(); }
  void postKeyboardHide(nlohmann::json userInfo) {
    NotificationCenter::defaultCenter().post(Keyboard::kWillHideNotification, nullptr, std::move(userInfo));
  }
};

}  // namespace

TEST_F(SearchFixture, TypingAsksForNoLiveReloadAndTheResultsSayStartSearching) {
  for (const char* language : {"zh-Hans", "en"}) {
    SCOPED_TRACE(language);
    Application::shared().setPreferredLanguage(language);
    // A new screen for each language, so that the recorded answers and the label start fresh.
    screen = std::make_shared<SearchingScreen>();
    mztest::ui::showInWindow(screen);
    ASSERT_TRUE(mztest::ui::type(*screen->bar->textField(), "ab"));
    // One question for each typed character. NO keeps the results from reloading while the user is
    // still typing.
    EXPECT_EQ(screen->reloadAnswers, (std::vector<std::string>{"a:NO", "ab:NO"}));
    EXPECT_NE(resultLabel()->text(), ViewControllerSearch::kStartSearchText);  // restyled after this turn
    mztest::settle();

    auto label = resultLabel();
    EXPECT_EQ(label->text(), "点击搜索开始");
    EXPECT_EQ(label->tag(), 10086);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->font(), Font::boldSystem(20));
    EXPECT_EQ(label->textColor(), Color::white(0.8));

    // Restyled once, found again by its tag.
    EXPECT_FALSE(screen->shouldReloadTableForSearchString("abc", *screen->search));
    // Hidden by hand to show that the call above, once its delayed part runs, brings the same
    // label back.
    label->setHidden(true);
    mztest::settle();
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "点击搜索开始");

    // An emptied field is the exception: it answers YES.
    EXPECT_TRUE(screen->shouldReloadTableForSearchString("", *screen->search));
  }
}

TEST_F(SearchFixture, StartingASearchHidesTheLabelAfterThisTurn) {
  mztest::ui::type(*screen->bar->textField(), "ab");
  mztest::settle();
  ASSERT_FALSE(resultLabel()->isHidden());
  screen->hideResultLabel();
  // Still visible: the hiding waits for the end of this turn, like the restyling.
  EXPECT_FALSE(resultLabel()->isHidden());
  mztest::settle();
  EXPECT_TRUE(resultLabel()->isHidden());

  // The system's own label, never restyled, is hidden alike.
  TableView table;
  auto system = std::make_shared<Label>();
  system->setText("无结果");
  table.addSubview(system);
  // This overload takes the table itself and works at once, without settle(). The label carries no
  // tag here, so it has to be found some other way.
  ViewControllerSearch::hideResultLabel(table);
  EXPECT_TRUE(system->isHidden());
}

// The strip belongs to the window, not to the screen. Removing it only hides it, and the next add
// shows the same view again, so repeated searches do not pile up strips.
TEST_F(SearchFixture, TheStatusBarStripIsMadeOnceAndHiddenBetweenSearches) {
  auto window = mztest::ui::keyWindow();
  screen->addEmptyTopView();
  screen->addEmptyTopView();
  auto strips = findViews<View>(window);
  EXPECT_EQ(std::count_if(strips.begin(), strips.end(), [](const auto& v) { return v->tag() == 9438; }), 1);
  auto strip = window->viewWithTag(9438);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->frame(), Rect(0, 0, 320, 20));
  EXPECT_EQ(strip->backgroundColor(), Color::rgb255(240, 240, 240));
  EXPECT_FALSE(strip->isHidden());

  screen->removeEmptyTopView();
  EXPECT_TRUE(strip->isHidden());
  EXPECT_EQ(strip->superview(), window);
  screen->addEmptyTopView();
  EXPECT_FALSE(strip->isHidden());
}

// The bottom inset comes from the height of the frame sent along, 216, even though the
// notification is the one for a keyboard about to hide. Version 7.1 and frames that cannot be read
// give zero insets.
TEST_F(SearchFixture, TheResultsKeepClearOfTheKeyboardWhileTheyShow) {
  struct Case {
    const char* version;
    nlohmann::json userInfo;
    EdgeInsets expected;
  };
  const nlohmann::json frame = {{Keyboard::kFrameEndKey, Keyboard::rectToJson(Rect(0, 352, 320, 216))}};
  const std::vector<Case> cases{
      {"8.0", frame, {0, 0, 216, 0}},
      {"9.1", frame, {0, 0, 216, 0}},
      {"7.1", frame, {0, 0, 0, 0}},
      {"8.0", {{Keyboard::kFrameEndKey, "tall"}}, {0, 0, 0, 0}},  // unreadable frame
      {"8.0", nlohmann::json::array(), {0, 0, 0, 0}},
  };
  // The results must be showing, as the insets are left alone otherwise.
  mztest::ui::type(*screen->bar->textField(), "a");
  auto table = screen->search->searchResultsTableView();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.userInfo.dump());
    Application::shared().setSystemVersion(c.version);
    // Starts from ones, so that an expected zero proves the insets were written and not merely
    // left as they were.
    table->setContentInset({1, 1, 1, 1});
    postKeyboardHide(c.userInfo);
    EXPECT_EQ(table->contentInset(), c.expected);
    EXPECT_EQ(table->scrollIndicatorInsets(), c.expected);
  }

  // Once the results are hidden the keyboard no longer moves them.
  mztest::ui::eraseText(*screen->bar->textField());
  // Checked first, since the untouched insets below mean something only if the results are really
  // gone.
  ASSERT_FALSE(screen->search->isShowingResults());
  table->setContentInset({1, 1, 1, 1});
  Application::shared().setSystemVersion("8.0");
  postKeyboardHide(frame);
  EXPECT_EQ(table->contentInset(), (EdgeInsets{1, 1, 1, 1}));
}

TEST(ViewControllerSearchTest, TheSearchBarAndItsFieldAreStyled) {
  auto bar = std::make_shared<SearchBar>();
  ViewControllerSearch::initSearchBarStyle(*bar);
  EXPECT_EQ(bar->searchBarStyle(), SearchBar::Style::Minimal);
  EXPECT_EQ(bar->barTintColor(), Color::rgb255(240, 240, 240));
  EXPECT_EQ(bar->backgroundColor(), Color::rgb255(240, 240, 240));
  EXPECT_EQ(bar->barStyle(), 2);
  auto field = bar->textField();
  EXPECT_EQ(field->borderStyle(), TextBorderStyle::None);
  EXPECT_EQ(field->layer().cornerRadius(), 5);
  EXPECT_TRUE(field->clipsToBounds());
  EXPECT_EQ(field->backgroundColor(), Color::whiteColor());
  EXPECT_EQ(field->layer().borderColor(), Color::rgb255(208, 212, 214));
  EXPECT_EQ(field->layer().borderWidth(), 0.5);

  // A bar laid out differently keeps its field's own look; the bar is still styled.
  auto other = std::make_shared<SearchBar>();
  // A border other than the None that styling would set, so a field left alone can be told from a
  // styled one.
  other->textField()->setBorderStyle(TextBorderStyle::RoundedRect);
  // The extra view changes the order of the subviews inside the bar, so the field is no longer
  // where the styling looks for it.
  other->subviews()[0]->insertSubview(std::make_shared<View>(), 1);
  ViewControllerSearch::initSearchBarStyle(*other);
  EXPECT_EQ(other->barStyle(), 2);
  EXPECT_EQ(other->textField()->borderStyle(), TextBorderStyle::RoundedRect);
  EXPECT_EQ(other->textField()->layer().borderWidth(), 0);
}
