// A list screen bound to its loader, driven from the screen's own load: the rows, the footer, the
// placeholder, the HUD and the toasts after each reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "service/MZServiceEnvironment.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/ArrayDataSource.h"
#include "ui/MZListBinding.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZProgressHUD.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

using List = MZListBinding<int>;

// A server whose replies the test hands back one at a time, oldest first.
struct Server {
  // Each fetch parks its completion here, so a request stays open until a test answers it and the
  // screen can be looked at in between.
  std::deque<platform::Completion<List::Reply>> pending;
  // Every page number asked for, failed and unanswered requests included. Answering removes
  // nothing here, so a test compares the whole history: {1, 2, 2} means page 2 was asked twice.
  std::vector<std::size_t> pagesAsked;
  // With a stored copy, the list reads it in the background first.
  bool keepsCopy = false;
  // Kept apart from pending so that a test picks which comes first, the stored copy or the
  // server's page.
  std::deque<platform::Completion<platform::Result<std::vector<int>>>> storedReads;

  // Each page counts from 0 again, so two answers of 5 give 0 to 4 twice. The tests that expect 10
  // rows rely on repeats being kept.
  void answer(int count) {
    std::vector<int> items;
    for (int i = 0; i < count; ++i) items.push_back(i);
    take()(List::Reply(std::move(items)));
  }
  void fail() { take()(List::Reply(platform::Error("test", 1, "down"))); }
  void answerUnchanged() { take()(List::unchanged()); }
  // Removes the completion from the queue before it runs, so a request made while the reply is
  // handled joins a queue without the old one. Calling this with nothing pending is undefined, as
  // front() needs an element.
  platform::Completion<List::Reply> take() {
    auto done = std::move(pending.front());
    pending.pop_front();
    return done;
  }
};

// A paged list of numbers, five a page, bound the way a list screen binds.
class NumbersScreen : public platform::ViewController {
 public:
  // The server is held by reference and, in the sources, by pointer, so it has to stay at one
  // address for as long as the screen may ask.
  NumbersScreen(Server& server, MZListLook look, bool paged = true) : server_(server), look_(std::move(look)), paged_(paged) {}

  void viewDidLoad() override {
    platform::ViewController::viewDidLoad();
    table = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
    rows = ArrayDataSource<int>::initWithItems({}, "n", [](platform::TableViewCell& cell, const int& n) {
      cell.textLabel()->setText(std::to_string(n));
    });
    // "n" has to match the identifier given to the data source above, or the table has no cell to
    // build for a row.
    table->registerCell("n", [](const std::string& identifier) {
      return std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
    });
    table->setDataSource(rows);
    view()->addSubview(table);
    // shared_from_this needs a screen already owned by a shared_ptr, so a screen has to be built
    // with make_shared before its view loads.
    auto self = std::static_pointer_cast<NumbersScreen>(shared_from_this());
    list = List::bind(self, table, numbers(server_), &NumbersScreen::showRows, look_);
    // The first source, bound above, is list 0 and this one is list 1, the numbers that show()
    // takes. It is added before load() runs.
    if (searchServer) list->addList(numbers(*searchServer));
    list->load();
  }
  // With five a page, a reply of five may be followed by another page and a shorter one ends a
  // paged list.
  List::Source numbers(Server& from) const {
    List::Source source;
    source.pageSize = 5;
    source.paged = paged_;
    Server* server = &from;
    // Captures the server and not the screen, so this function does not keep the screen alive.
    source.fetch = [server](const MZListRequest& request, platform::Completion<List::Reply> done) {
      server->pagesAsked.push_back(request.page);
      server->pending.push_back(std::move(done));
    };
    // Read once, while the screen loads: keepsCopy has to be set before open(), or no stored read
    // is offered.
    if (server->keepsCopy) {
      source.readCached = [server](platform::Completion<platform::Result<std::vector<int>>> done) {
        server->storedReads.push_back(std::move(done));
      };
    }
    return source;
  }
  // Gets the whole list each time, not just the new page, so the rows are replaced rather than
  // appended.
  void showRows(const std::vector<int>& numbers) { rows->setListItems(numbers); }

  std::shared_ptr<platform::TableView> table;
  std::shared_ptr<ArrayDataSource<int>> rows;
  std::shared_ptr<List> list;
  // Set before the screen loads: a second list, a search, shares the table.
  Server* searchServer = nullptr;

 private:
  Server& server_;
  MZListLook look_;
  bool paged_;
};

class ListBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MZServiceEnvironment::setToast([this](const std::string& text) { toasts.push_back(text); });
  }
  // The toast function captures this fixture, so it is taken out before the fixture is destroyed.
  void TearDown() override { MZServiceEnvironment::setToast(nullptr); }

  // Showing the screen loads its view, which binds the list and asks page 1, so a test gets the
  // screen back with that request still unanswered.
  std::shared_ptr<NumbersScreen> open(MZListLook look = {}, bool paged = true) {
    auto screen = std::make_shared<NumbersScreen>(server, std::move(look), paged);
    window = mztest::ui::showInWindow(screen);
    mztest::settle();
    return screen;
  }
  static std::shared_ptr<TrelInfiniteScrollingView> footer(NumbersScreen& screen) {
    return infiniteScrollingViewForPosition(*screen.table, TrelInfiniteScrollingPositionBottom);
  }
  // There is one shared placeholder, so its superview tells whose it is. One lying in the table
  // does not count here, as its superview is the table.
  static bool placeholderIn(NumbersScreen& screen) {
    auto placeholder = MZViewControllerLoader::sharedInstance().emptyIndicator();
    return placeholder->superview() == screen.view();
  }
  static bool placeholderShownAnywhere() { return MZViewControllerLoader::sharedInstance().emptyIndicator()->superview() != nullptr; }
  static bool hudShown() { return MZProgressHUD::shared()->isVisible(); }
  // Every text in the window's overlay (the notification toasts) and of the service's toast.
  std::vector<std::string> allToasts() {
    auto shown = mztest::ui::windowOverlayTexts();
    mztest::ui::advance(5);  // the toasts end
    shown.insert(shown.end(), toasts.begin(), toasts.end());
    toasts.clear();
    return shown;
  }

  Server server;
  std::shared_ptr<platform::Window> window;
  std::vector<std::string> toasts;
};

// What the screen shows after a series of replies: load, then each later step pulls the footer.
struct Case {
  const char* name;
  std::vector<int> replies;  // item counts; -1 fails
  std::size_t rows;
  bool footerOn;
  bool placeholder;
  // Gathered over all the replies, in order, while rows, footerOn and placeholder describe the
  // screen after the last one.
  std::vector<std::string> toasts;
};

TEST_F(ListBindingTest, EachReplyDecidesRowsFooterPlaceholderAndToast) {
  const std::vector<Case> cases = {
      {"a full first page opens the footer", {5}, 5, true, false, {}},
      {"a short first page is the whole list", {3}, 3, false, false, {}},
      {"an empty first page shows the placeholder", {0}, 0, false, true, {}},
      {"the next page is appended", {5, 5}, 10, true, false, {}},
      {"a short last page closes the footer quietly", {5, 2}, 7, false, false, {}},
      {"an empty later page says so and closes the footer", {5, 0}, 5, false, false, {"没有更多了"}},
      {"a failed first page shows the toast and no placeholder", {-1}, 0, false, false, {"服务器请求错误"}},
      {"a failed later page keeps the rows and the footer", {5, -1}, 5, true, false, {"服务器请求错误"}},
      {"the page asked again after a failure is appended", {5, -1, 4}, 9, false, false, {"服务器请求错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so the address held by a screen stays good, while requests, history and
    // keepsCopy start afresh.
    server = Server{};
    auto screen = open();
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < c.replies.size(); ++i) {
      // Only the first request comes from the screen's own load. For {5, -1, 4} the failed page 2
      // is asked again here, and 5 + 4 gives the 9 rows.
      if (i > 0) screen->list->loadMore();
      ASSERT_EQ(server.pending.size(), 1u);
      if (i == 0) {
        EXPECT_TRUE(hudShown()) << "the first load waits under the HUD";
      }
      c.replies[i] < 0 ? server.fail() : server.answer(c.replies[i]);
      mztest::settle();
      for (auto& text : allToasts()) seen.push_back(text);
    }
    EXPECT_EQ(screen->table->numberOfRows(0), static_cast<long>(c.rows));
    if (c.rows > 0) {
      EXPECT_EQ(screen->table->dataSource()->cellForRow(*screen->table, platform::IndexPath::forRow(0, 0))->textLabel()->text(), "0");
    }
    EXPECT_EQ(screen->list->items().size(), c.rows);
    EXPECT_EQ(footer(*screen)->enabled(), c.footerOn);
    EXPECT_EQ(placeholderIn(*screen), c.placeholder);
    EXPECT_FALSE(hudShown());
    EXPECT_EQ(seen, c.toasts);
  }
}

TEST_F(ListBindingTest, TheLookNamesThePlaceholderAndTheToasts) {
  auto screen = open(MZListLook().empty("记录", "没有任何").error("获取数据失败").noMore(""));
  server.answer(0);
  mztest::settle();
  // The two words are joined with the second first: "没有任何", then "记录".
  EXPECT_EQ(mztest::ui::visibleTexts(screen->view()), (std::vector<std::string>{"没有任何记录"}));

  screen->list->refresh();
  server.answer(5);
  mztest::settle();
  EXPECT_FALSE(placeholderIn(*screen)) << "rows take the placeholder away";
  screen->list->loadMore();
  server.answer(0);
  screen->list->loadMore();
  screen->list->loadMore();
  EXPECT_TRUE(server.pending.empty()) << "the closed footer asks nothing";
  screen->list->refresh();
  // No toasts have been read so far, so the check at the end covers the empty page 2 as well as
  // this failure.
  server.fail();
  mztest::settle();
  EXPECT_EQ(allToasts(), (std::vector<std::string>{"获取数据失败"})) << "no end-of-list toast when the look has none";
}

TEST_F(ListBindingTest, ThePlaceholderCanLieInTheTable) {
  auto screen = open(MZListLook().inTable());
  server.answer(0);
  mztest::settle();
  EXPECT_EQ(MZViewControllerLoader::sharedInstance().emptyIndicator()->superview(), screen->table);
  screen->list->refresh();
  server.answer(2);
  mztest::settle();
  EXPECT_FALSE(placeholderShownAnywhere());
}

TEST_F(ListBindingTest, AScreenWithItsOwnPlaceholderKeepsItWhateverTheRows) {
  for (int count : {0, 2}) {
    SCOPED_TRACE(count);
    server = Server{};
    auto screen = open(MZListLook().empty("记录", "没有任何").ownPlaceholder());
    // Added after the screen loaded and before the answer, so the answer is what could have
    // removed or reworded it.
    MZViewControllerLoader::addEmptyIndicatorIn(screen->view(), "自己的", "");
    server.answer(count);
    mztest::settle();
    EXPECT_EQ(screen->table->numberOfRows(0), count);
    EXPECT_TRUE(placeholderIn(*screen));
    const auto texts = mztest::ui::visibleTexts(screen->view());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "自己的"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "没有任何记录"), texts.end());
  }
}

// A read that fails is no empty list: a list without a pull that shows no rows after it says so
// where the placeholder would be, and a tap on the words asks page 1 again.
TEST_F(ListBindingTest, AFailedReadThatLeavesNoRowsSaysSoAndATapAsksAgain) {
  struct Failing {
    const char* name;
    MZListLook look;
    std::vector<int> replies;  // item counts; -1 fails; after the first, a refresh asks again
    // Whether the failure notice should stand in the screen. It takes a failed page 1, no rows
    // left, no pull and no placeholder of the screen's own.
    bool said;
  };
  const std::vector<Failing> cases = {
      {"a failed first read", MZListLook().empty("记录", "没有任何"), {-1}, true},
      {"a failed read after an empty list", MZListLook().empty("记录", "没有任何"), {0, -1}, true},
      {"a failed read over rows shown keeps them", MZListLook(), {5, -1}, false},
      {"a failed read that takes the rows away", MZListLook().clearOnFailedFirst(), {5, -1}, true},
      {"a list with a pull asks again by it", MZListLook().pull(), {-1}, false},
      {"a screen that owns its placeholder", MZListLook().ownPlaceholder(), {-1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server = Server{};
    auto screen = open(c.look);
    for (std::size_t i = 0; i < c.replies.size(); ++i) {
      if (i > 0) screen->list->refresh();
      c.replies[i] < 0 ? server.fail() : server.answer(c.replies[i]);
      mztest::settle();
    }
    // One toast in the two-step cases too: an empty or full first page gives none.
    EXPECT_EQ(allToasts().size(), 1u) << "the toast says it too";
    EXPECT_EQ(static_cast<bool>(mztest::ui::findByText(screen->view(), List::kFailedNotice)), c.said);
    EXPECT_FALSE(placeholderIn(*screen)) << "a failure is no empty list";
    if (!c.said) continue;
    // Counted just before the tap, as cases with one reply have asked once by now and those with
    // two replies twice.
    const auto asked = server.pagesAsked.size();
    ASSERT_TRUE(mztest::ui::tapButton(List::kFailedNotice, screen->view()));
    ASSERT_EQ(server.pagesAsked.size(), asked + 1);
    EXPECT_EQ(server.pagesAsked.back(), 1u);
    EXPECT_FALSE(mztest::ui::findByText(screen->view(), List::kFailedNotice)) << "not while it asks";
    server.answer(3);
    mztest::settle();
    EXPECT_EQ(screen->table->numberOfRows(0), 3);
    EXPECT_FALSE(mztest::ui::findByText(screen->view(), List::kFailedNotice));
  }
}

TEST_F(ListBindingTest, PullingTheFooterAsksTheNextPage) {
  auto screen = open();
  server.answer(5);
  mztest::settle();
  // Sets a content height of 1000, so the bottom edge lies at 1000 less the table's height and the
  // offsets below are 80 and 70 past it.
  screen->table->setContentSize({320, 1000});
  screen->table->beginDragging();
  screen->table->dragTo({0, screen->table->contentSize().height - screen->table->bounds().height() + 80});
  screen->table->endDragging();
  // By now the finger is up and the table still lies 70 past its end; page 2 has to have been
  // asked by the next line.
  screen->table->setContentOffset({0, screen->table->contentSize().height - screen->table->bounds().height() + 70});
  EXPECT_EQ(server.pagesAsked, (std::vector<std::size_t>{1, 2}));
  server.answer(1);
  mztest::settle();
  EXPECT_EQ(screen->table->numberOfRows(0), 6);
  EXPECT_EQ(footer(*screen)->state(), TrelInfiniteScrollingStateStopped);
}

TEST_F(ListBindingTest, AnUnpagedListHasNoFooterAndCanRunTheNetworkIndicator) {
  auto screen = open(MZListLook().network(), false);
  EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  // Seven is more than the page size of five, which would offer another page in a paged list; with
  // paged false it does not.
  server.answer(7);
  mztest::settle();
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_EQ(screen->table->numberOfRows(0), 7);
  EXPECT_EQ(footer(*screen), nullptr);
  EXPECT_FALSE(screen->list->offersMore());
}

TEST_F(ListBindingTest, AReplyWithoutAListChangesNothingOnScreen) {
  auto screen = open();
  server.answerUnchanged();
  mztest::settle();
  EXPECT_FALSE(placeholderIn(*screen)) << "no list is not an empty list";
  EXPECT_FALSE(hudShown());
  EXPECT_TRUE(allToasts().empty()) << "and no error either";

  screen->list->refresh();
  server.answer(5);
  screen->list->loadMore();
  // An unchanged reply to page 2 leaves the page count at 1, so the next loadMore asks 2 again.
  // The four entries below are the load, the refresh and the two tries at page 2.
  server.answerUnchanged();
  mztest::settle();
  EXPECT_EQ(screen->table->numberOfRows(0), 5);
  EXPECT_TRUE(footer(*screen)->enabled()) << "the footer stays as it was";
  screen->list->loadMore();
  EXPECT_EQ(server.pagesAsked, (std::vector<std::size_t>{1, 1, 2, 2})) << "the page is asked again";
  server.answer(0);
}

TEST_F(ListBindingTest, AStoredCopyShowsWhilePageOneIsAsked) {
  server.keepsCopy = true;
  auto screen = open();
  ASSERT_EQ(server.storedReads.size(), 1u);
  // Numbers from 7 up differ from the server's, which start at 0, so the items show which of the
  // two is on screen.
  server.storedReads.front()(std::vector<int>{7, 8, 9, 10, 11});
  server.storedReads.clear();
  mztest::settle();
  EXPECT_EQ(screen->table->numberOfRows(0), 5);
  EXPECT_FALSE(hudShown()) << "the copy ends the waiting";
  EXPECT_TRUE(footer(*screen)->enabled()) << "a full copy may go on";

  // Page 1 is still unanswered, so this must not queue page 2, and the footer must not be left
  // loading.
  screen->list->loadMore();
  EXPECT_EQ(server.pagesAsked, (std::vector<std::size_t>{1})) << "nothing more while page 1 is on its way";
  EXPECT_EQ(footer(*screen)->state(), TrelInfiniteScrollingStateStopped);

  server.answer(2);
  mztest::settle();
  EXPECT_EQ(screen->list->items(), (std::vector<int>{0, 1})) << "the server's page replaces the copy";
  EXPECT_FALSE(footer(*screen)->enabled());
}

TEST_F(ListBindingTest, AShortStoredCopyOpensTheFooterOnlyWhenTheLookSaysMoreMayFollow) {
  for (bool more : {false, true}) {
    SCOPED_TRACE(more);
    server = Server{};
    server.keepsCopy = true;
    auto screen = open(more ? MZListLook().moreAfterCopy() : MZListLook());
    // Two rows are fewer than the page size of five, so by length alone the copy would end the
    // list.
    server.storedReads.front()(std::vector<int>{7, 8});
    server.storedReads.clear();
    mztest::settle();
    EXPECT_EQ(screen->table->numberOfRows(0), 2);
    EXPECT_EQ(footer(*screen)->enabled(), more);
    server.answer(2);
    mztest::settle();
    EXPECT_FALSE(footer(*screen)->enabled()) << "the server's short page ends the list";
  }
}

TEST_F(ListBindingTest, AStoredCopyCanLeaveTheWaitingToTheServer) {
  server.keepsCopy = true;
  // With this look the copy fills the rows alone; the end of the HUD and the opening of the footer
  // wait for the server's page.
  auto screen = open(MZListLook().waitPastCopy());
  server.storedReads.front()(std::vector<int>{7, 8, 9, 10, 11});
  server.storedReads.clear();
  mztest::settle();
  EXPECT_EQ(screen->table->numberOfRows(0), 5);
  EXPECT_TRUE(hudShown());
  EXPECT_FALSE(footer(*screen)->enabled());
  server.answer(5);
  mztest::settle();
  EXPECT_FALSE(hudShown());
  EXPECT_TRUE(footer(*screen)->enabled());
}

TEST_F(ListBindingTest, TheLookDecidesWhatAFailureDoesToTheFooter) {
  struct Failing {
    const char* name;
    MZListLook look;
    std::vector<int> replies;
    bool footerOn;
    // The whole history, the last entry being the pull's own when the footer is open. After {5,
    // -1} it is {1, 2} and the pull adds 2 again; with endMoreOnFailure the footer is closed and
    // nothing is added.
    std::vector<std::size_t> pagesAfterAPull;
  };
  const std::vector<Failing> cases = {
      {"a failed first page leaves the footer off", MZListLook(), {-1}, false, {1}},
      {"a failed later page leaves it on for the same page", MZListLook(), {5, -1}, true, {1, 2, 2}},
      {"or closes it", MZListLook().endMoreOnFailure(), {5, -1}, false, {1, 2}},
      {"or opens it to ask page 1 again", MZListLook().retryByFooter(), {-1}, true, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server = Server{};
    auto screen = open(c.look);
    for (std::size_t i = 0; i < c.replies.size(); ++i) {
      if (i > 0) screen->list->loadMore();
      c.replies[i] < 0 ? server.fail() : server.answer(c.replies[i]);
      mztest::settle();
    }
    EXPECT_EQ(footer(*screen)->enabled(), c.footerOn);
    EXPECT_EQ(screen->list->offersMore(), c.footerOn) << "the binding says what the footer shows";
    if (footer(*screen)->enabled()) screen->list->loadMore();  // a pull reaches only an open footer
    EXPECT_EQ(server.pagesAsked, c.pagesAfterAPull);
    while (!server.pending.empty()) server.answer(0);
    mztest::settle();
    allToasts();
  }
}

TEST_F(ListBindingTest, ASearchTakesTheRowsAwayWhileItsFirstPageIsAsked) {
  auto screen = open();
  server.answer(5);
  mztest::settle();
  screen->list->search("x");
  // Checked before any answer: a search empties the table at once, where a refresh keeps the rows
  // until page 1 comes.
  EXPECT_EQ(screen->table->numberOfRows(0), 0);
  EXPECT_TRUE(hudShown());
  server.answer(2);
  mztest::settle();
  EXPECT_EQ(screen->table->numberOfRows(0), 2);
  EXPECT_FALSE(hudShown());
}

// A search beside the whole list on one table: the footer asks the pages of the list shown, and
// going back shows the pages kept without asking again.
TEST_F(ListBindingTest, ASecondListTakesTheTableAndTheFooterAndGivesThemBack) {
  Server search;
  // Built by hand rather than by open(), because searchServer has to be set before the window
  // loads the view.
  auto screen = std::make_shared<NumbersScreen>(server, MZListLook{});
  screen->searchServer = &search;
  window = mztest::ui::showInWindow(screen);
  mztest::settle();
  // Goes through the footer's own trigger and not loadMore(), so it also proves that the footer
  // follows the list shown.
  auto pull = [&] {
    triggerInfiniteScrollingForPosition(*screen->table, TrelInfiniteScrollingPositionBottom);
    mztest::settle();
  };
  server.answer(5);
  mztest::settle();
  pull();
  server.answer(5);
  mztest::settle();

  screen->list->show(1);
  screen->list->search("x");
  EXPECT_EQ(screen->table->numberOfRows(0), 0);
  EXPECT_TRUE(hudShown());
  search.answer(5);
  mztest::settle();
  ASSERT_TRUE(footer(*screen)->enabled());
  pull();
  EXPECT_EQ(search.pagesAsked, (std::vector<std::size_t>{1, 2})) << "the search's next page";
  EXPECT_EQ(server.pagesAsked, (std::vector<std::size_t>{1, 2}));

  screen->list->show(0);  // cancelled while the search's page 2 is on its way
  EXPECT_EQ(screen->table->numberOfRows(0), 10) << "the kept pages";
  EXPECT_TRUE(server.pending.empty()) << "asked nothing";
  EXPECT_FALSE(hudShown());
  EXPECT_TRUE(footer(*screen)->enabled());
  // The late page 2 is still taken into the hidden list: 5 rows and these 2 make the 7 seen when
  // it is shown again.
  search.answer(2);
  mztest::settle();
  EXPECT_EQ(screen->table->numberOfRows(0), 10) << "the hidden list's answer leaves the table alone";

  screen->list->show(1);
  EXPECT_EQ(screen->table->numberOfRows(0), 7);
  EXPECT_FALSE(footer(*screen)->enabled()) << "the search's last page was short";
  EXPECT_TRUE(search.pending.empty());
  screen->list->show(0);
  // The first list goes on from its own page count: it holds pages 1 and 2, so this asks 3
  // whatever the search asked.
  pull();
  EXPECT_EQ(server.pagesAsked, (std::vector<std::size_t>{1, 2, 3}));
  server.answer(0);
  mztest::settle();
  allToasts();
}

TEST_F(ListBindingTest, TheLookCanWaitUnderTheHUDForLaterPagesToo) {
  auto screen = open(MZListLook().waitOnMore());
  server.answer(5);
  mztest::settle();
  screen->list->loadMore();
  EXPECT_TRUE(hudShown());
  server.answer(5);
  mztest::settle();
  EXPECT_FALSE(hudShown());
}

TEST_F(ListBindingTest, TheLookCanWaitWithoutTheHUDAndLeaveTheScreensOwn) {
  auto screen = open(MZListLook().noHud().network());
  EXPECT_FALSE(hudShown());
  EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  // The screen's own request (a rename) shows its HUD while the list's page is on its way.
  MZViewControllerLoader::showBaseLoadingWithSuperView(screen->view());
  server.answer(5);
  mztest::settle();
  EXPECT_TRUE(hudShown()) << "the list's answer leaves the screen's HUD alone";
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  // The HUD is one shared object, so it is taken down here and does not stay up for the next test.
  MZViewControllerLoader::dismissInView(screen->view());
}

TEST_F(ListBindingTest, TheLookCanKeepTheHUDForAnEmptyList) {
  // hudWhenEmpty limits waitOnMore: the HUD covers the first load, when there are no rows, but
  // neither a refresh nor a later page after that.
  auto screen = open(MZListLook().hudWhenEmpty().waitOnMore());
  EXPECT_TRUE(hudShown()) << "nothing shown yet";
  server.answer(5);
  mztest::settle();
  for (const char* how : {"refresh", "more"}) {
    SCOPED_TRACE(how);
    how == std::string("refresh") ? screen->list->refresh() : screen->list->loadMore();
    EXPECT_FALSE(hudShown()) << "the rows stay in sight";
    server.answer(5);
    mztest::settle();
  }
  EXPECT_EQ(screen->table->numberOfRows(0), 10);
}

TEST_F(ListBindingTest, TheLookCanTakeTheRowsAwayWhenPageOneFails) {
  struct Failing {
    const char* name;
    MZListLook look;
    bool refresh;  // page 1 asked again, else the next page
    // The first answer brought 5 rows, so 5 means they were kept and 0 that they were cleared.
    long rowsAfter;
  };
  const std::vector<Failing> cases = {
      {"a failed refresh keeps the rows", MZListLook(), true, 5},
      {"or takes them away", MZListLook().clearOnFailedFirst(), true, 0},
      {"a failed later page keeps them either way", MZListLook().clearOnFailedFirst(), false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server = Server{};
    auto screen = open(c.look);
    server.answer(5);
    mztest::settle();
    c.refresh ? screen->list->refresh() : screen->list->loadMore();
    server.fail();
    mztest::settle();
    EXPECT_EQ(screen->table->numberOfRows(0), c.rowsAfter);
    EXPECT_FALSE(placeholderIn(*screen)) << "a failure is no empty list";
    EXPECT_EQ(allToasts(), (std::vector<std::string>{"服务器请求错误"}));
    screen->list->refresh();
    server.answer(3);
    mztest::settle();
    EXPECT_EQ(screen->table->numberOfRows(0), 3) << "page 1 shows again once it answers";
  }
}

// A pull at the top asks page 1 again, after a failed first read too, and ends with each answer,
// whatever it brings; without the look's pull the table has none.
TEST_F(ListBindingTest, APullAsksPageOneAgainAndEndsWithTheAnswer) {
  EXPECT_FALSE(open()->table->refreshControl()) << "no pull unless the look asks for one";
  server.answer(0);
  mztest::settle();
  server = Server{};
  auto screen = open(MZListLook().pull());
  auto pull = screen->table->refreshControl();
  ASSERT_TRUE(pull);
  server.fail();
  mztest::settle();
  EXPECT_EQ(allToasts(), (std::vector<std::string>{"服务器请求错误"}));
  // The order matters: a failed refresh keeps the rows it finds, so -1 runs while there are none
  // and max(-1, 0) = 0 holds. After the 5 it would leave 5 rows.
  for (const int reply : {-1, 0, 5}) {
    SCOPED_TRACE(reply);
    pull->userTriggered();
    EXPECT_TRUE(pull->isRefreshing());
    reply < 0 ? server.fail() : server.answer(reply);
    mztest::settle();
    EXPECT_FALSE(pull->isRefreshing()) << "the answer ends the pull";
    EXPECT_EQ(screen->table->numberOfRows(0), std::max(reply, 0));
    allToasts();
  }
  EXPECT_EQ(server.pagesAsked, (std::vector<std::size_t>{1, 1, 1, 1}));
}

TEST_F(ListBindingTest, TheLookCanLeaveThePlaceholderToTheScreen) {
  auto screen = open(MZListLook().empty("记录", "没有任何").ownPlaceholder());
  server.answer(0);
  mztest::settle();
  EXPECT_FALSE(placeholderShownAnywhere());
  MZViewControllerLoader::addEmptyIndicatorIn(screen->view(), "自己的", "");
  screen->list->refresh();
  server.answer(2);
  mztest::settle();
  EXPECT_TRUE(placeholderIn(*screen)) << "the screen's own stays until the screen takes it away";
  // The placeholder is shared between screens, so the one added by this test is taken out again at
  // its end.
  MZViewControllerLoader::removeEmptyIndicatorFromView(screen->view());
}

TEST_F(ListBindingTest, AReplyAfterTheScreenWentDoesNothing) {
  for (const int reply : {5, 0, -1}) {
    SCOPED_TRACE(reply);
    server = Server{};
    auto screen = std::make_shared<NumbersScreen>(server, MZListLook{});
    // Loaded without a window, so the test's own pointer, reset below, is the one that decides how
    // long the screen lives.
    screen->view();  // loads it, which binds and asks page 1
    auto list = screen->list;  // a binding kept beyond its screen
    std::weak_ptr<NumbersScreen> gone = screen;
    screen.reset();
    ASSERT_TRUE(gone.expired()) << "the binding holds its screen weakly";
    // The request outlives the screen in the server's queue, and the pointer kept above holds the
    // binding, so the reply comes to a live binding without a screen. Rows, an empty page and a
    // failure are each tried.
    reply < 0 ? server.fail() : server.answer(reply);
    mztest::settle();
    EXPECT_TRUE(allToasts().empty());
    EXPECT_FALSE(placeholderShownAnywhere());
  }
}

}  // namespace
