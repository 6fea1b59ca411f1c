/*
 * Checks how navigation stacks, tabs, modal presentation, segues and the screen registry move
 * screens about, and which life cycle calls the screens get on the way. The screens write their
 * calls into one shared journal, so the expected lists fix the order between screens as well as
 * within one. A test usually empties the journal, acts, and compares what was written since.
 * Animated changes finish only when the test advances the loop clock by the transition duration,
 * which lets the first and second halves of a transition be checked apart.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

// One list for all screens: separate lists could not show that A's willDisappear comes before B's
// willAppear. Being static it outlives a test, so the fixture clears it before each one.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// A screen that writes its life cycle into the shared journal.
class Screen : public ViewController {
 public:
  // The name doubles as the title, which is why tests can find the back button by the previous
  // screen's name and read a stack as a list of names.
  explicit Screen(std::string name, bool keepOnBack = false) : name_(std::move(name)), keepOnBack_(keepOnBack) { setTitle(name_); }
  void viewDidLoad() override { journal().push_back(name_ + " load"); }
  void viewWillAppear(bool) override { journal().push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { journal().push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { journal().push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { journal().push_back(name_ + " didDisappear"); }
  // Writes down the question before answering, so a test can tell a refusal from a screen that was
  // not asked. Returning false keeps the screen on the stack.
  bool navigationShouldPopOnBackButton() override {
    journal().push_back(name_ + " asked");
    return !keepOnBack_;
  }
  void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override {
    // The cast needs a sender that holds exactly std::string and throws std::bad_any_cast
    // otherwise. A bare literal would be held as const char*, so the caller wraps its text in
    // std::string.
    journal().push_back(name_ + " prepare " + segue.identifier() + " " + std::any_cast<std::string>(sender));
  }

 private:
  std::string name_;
  bool keepOnBack_;
};

// Hands out the entries and empties the journal, so the next comparison sees only later calls.
// Some tests call it just to drop the entries of their set-up.
std::vector<std::string> take() {
  auto out = journal();
  journal().clear();
  return out;
}

struct ControllerFixture : ::testing::Test {
  void SetUp() override { journal().clear(); }
};

}  // namespace

TEST_F(ControllerFixture, PushAndPopRunTheLifeCycleAndCompleteAfterTheTransition) {
  auto root = std::make_shared<Screen>("A");
  auto nav = NavigationController::make(root);
  mztest::ui::showInWindow(nav);
  EXPECT_EQ(take(), (std::vector<std::string>{"A load", "A willAppear", "A didAppear"}));

  auto b = std::make_shared<Screen>("B");
  // The stack changes at once, while the screens are told in two steps: load and the will calls
  // now, the did calls once the transition time has passed. B's view is loaded before A hears that
  // it is going.
  nav->pushViewController(b, true);
  EXPECT_EQ(nav->topViewController(), b);
  EXPECT_EQ(b->navigationController(), nav);
  EXPECT_EQ(take(), (std::vector<std::string>{"B load", "A willDisappear", "B willAppear"}));
  mztest::ui::advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (std::vector<std::string>{"A didDisappear", "B didAppear"}));
  EXPECT_EQ(nav->navigationBar()->title(), "B");
  ASSERT_NE(nav->navigationBar()->backButton(), nullptr);
  EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "A");

  // Without animation all four calls come before the pop returns, still with both will calls ahead
  // of both did calls. B is not loaded again and A is not either.
  EXPECT_EQ(nav->popViewController(false), b);
  EXPECT_EQ(take(), (std::vector<std::string>{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
  // A is the stack's first screen and cannot be popped, so the result is null and the bar offers
  // no way back.
  EXPECT_EQ(nav->popViewController(false), nullptr);
  EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);
}

TEST_F(ControllerFixture, TheBackButtonAsksTheTopScreenFirst) {
  auto nav = NavigationController::make(std::make_shared<Screen>("A"));
  mztest::ui::showInWindow(nav);
  nav->pushViewController(std::make_shared<Screen>("Form", true), false);
  take();
  // The tap lands; the screen keeps itself.
  EXPECT_TRUE(mztest::ui::tapButton("A"));
  EXPECT_EQ(take(), (std::vector<std::string>{"Form asked"}));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  nav->pushViewController(std::make_shared<Screen>("C"), false);
  // C does not hold on to itself, so the same kind of tap pops it. Form beneath would refuse, but
  // it is not the top screen and the pop goes through.
  EXPECT_TRUE(mztest::ui::tapBack(*nav));
  EXPECT_EQ(mztest::ui::navigationStack(*nav), (std::vector<std::string>{"A", "Form"}));
}

TEST_F(ControllerFixture, PopToRootAndToAControllerAndSetTheStack) {
  auto a = std::make_shared<Screen>("A"), b = std::make_shared<Screen>("B"), c = std::make_shared<Screen>("C");
  auto nav = NavigationController::make(a);
  mztest::ui::showInWindow(nav);
  nav->pushViewController(b, false);
  nav->pushViewController(c, false);
  mztest::LogCapture log;
  // Pushing a screen that is already there is refused with a log entry, and the count stays at
  // three rather than holding C twice.
  nav->pushViewController(c, false);
  EXPECT_TRUE(log.contains("already on the stack"));
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  // The result lists what was removed, here C alone. A target that is not on the stack removes
  // nothing and gives an empty list.
  EXPECT_EQ(nav->popToViewController(b, false), (std::vector<std::shared_ptr<ViewController>>{c}));
  EXPECT_TRUE(nav->popToViewController(std::make_shared<Screen>("X"), false).empty());
  EXPECT_TRUE(log.contains("not on the stack"));
  nav->pushViewController(c, false);
  EXPECT_EQ(nav->popToRootViewController(false).size(), 2u);
  // A popped screen loses its parent, which is what allows it to be used in a stack again below.
  EXPECT_EQ(c->parentViewController(), nullptr);
  take();
  // Only the tops are told: A was on top and B is now. C goes in beneath and writes nothing, and B
  // has no load entry because its view was made by the earlier push.
  nav->setViewControllers({c, b}, false);
  EXPECT_EQ(mztest::ui::navigationStack(*nav), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(take(), (std::vector<std::string>{"A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
  EXPECT_EQ(b->view()->superview(), nav->view());
  // Several neighbours dropped at once all leave the stack.
  auto d = std::make_shared<Screen>("D");
  nav->setViewControllers({c, b, d}, false);
  // D is on top before and after, so this change touches only the screens under it.
  nav->setViewControllers({d}, false);
  EXPECT_EQ(mztest::ui::navigationStack(*nav), (std::vector<std::string>{"D"}));
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_EQ(c->parentViewController(), nullptr);
}

TEST_F(ControllerFixture, PresentingCoversThePresenterAndDismissingTheChainCompletesOnce) {
  auto nav = NavigationController::make(std::make_shared<Screen>("A"));
  auto window = mztest::ui::showInWindow(nav);
  auto modal = std::make_shared<Screen>("M");
  auto modalNav = NavigationController::make(modal);
  int presented = 0;
  // The request is made on A, but the presentation belongs to the container: the stack becomes the
  // presenter, and A finds the same modal when asked what is presented.
  nav->topViewController()->presentViewController(modalNav, true, [&] { ++presented; });
  EXPECT_EQ(modalNav->presentingViewController(), nav);
  EXPECT_EQ(nav->topViewController()->presentedViewController(), modalNav);
  EXPECT_EQ(presented, 0);
  mztest::ui::advance(ViewController::kTransitionDuration);
  EXPECT_EQ(presented, 1);
  // The modal's view is loaded before the presenter hears anything. The calls go to A and M, the
  // screens inside the two stacks.
  EXPECT_EQ(take(), (std::vector<std::string>{"A load", "A willAppear", "A didAppear", "M load", "A willDisappear",
                                               "M willAppear", "A didDisappear", "M didAppear"}));
  EXPECT_EQ(mztest::ui::topViewController(), modal);
  // The presenter's view stays in the window under the modal's, so two views are expected until
  // the dismissal.
  EXPECT_EQ(window->subviews().size(), 2u);

  // A second presentation from the same chain is refused while one is up.
  auto refused = std::make_shared<Screen>("R");
  mztest::LogCapture log;
  // The stack already presents modalNav, so the new screen is turned away and left without a
  // presenter. It must not replace the first modal.
  nav->presentViewController(refused, false);
  EXPECT_TRUE(log.contains("already presents"));
  EXPECT_EQ(refused->presentingViewController(), nullptr);

  auto top = std::make_shared<Screen>("T");
  modal->presentViewController(top, false);
  take();
  int dismissed = 0;
  // Run on a screen that presents something, dismissal closes what lies above it; the modal itself
  // stays up until the stack dismisses it below.
  modal->dismissViewController(false, [&] { ++dismissed; });  // dismisses what the modal presents
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(modalNav->presentedViewController(), nullptr);
  nav->dismissViewController(true, [&] { ++dismissed; });
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  // The presented link and the modal's view are gone as soon as the call returns, although it is
  // animated. Only the completion waits for the transition, so the count reaches 2 after the clock
  // has moved.
  EXPECT_EQ(window->subviews().size(), 1u);
  mztest::ui::advance(ViewController::kTransitionDuration);
  EXPECT_EQ(dismissed, 2);
  EXPECT_EQ(journal().back(), "A didAppear");
}

// Root presents A, A presents B: dismissing all from the root brings the root back although A
// was covered.
TEST_F(ControllerFixture, DismissingACoveredChainBringsTheRootBack) {
  auto root = std::make_shared<Screen>("R");
  mztest::ui::showInWindow(root);
  auto a = std::make_shared<Screen>("A");
  auto b = std::make_shared<Screen>("B");
  // Both presentations run without animation, so the chain is complete and R and A are covered
  // when the dismissal starts.
  root->presentViewController(a, false);
  a->presentViewController(b, false);
  ASSERT_FALSE(root->isVisible());
  ASSERT_FALSE(a->isVisible());
  take();
  int done = 0;
  root->dismissViewController(true, [&] { ++done; });
  // A writes nothing: it was already covered, so it had disappeared before. Only B, the visible
  // one, goes, and only R comes back.
  EXPECT_EQ(take(), (std::vector<std::string>{"B willDisappear", "R willAppear"}));
  mztest::ui::advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (std::vector<std::string>{"B didDisappear", "R didAppear"}));
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(root->isVisible());
  EXPECT_FALSE(a->isVisible());
  EXPECT_EQ(mztest::ui::topViewController(), root);
}

TEST_F(ControllerFixture, TabsSwitchAppearanceAndAskTheirDelegate) {
  // Answers the question before a switch with allow and counts the switches reported afterwards,
  // so a refused tap can be told from one that was carried out.
  struct Guard : TabBarControllerDelegate {
    bool allow = false;
    int selected = 0;
    bool tabBarControllerShouldSelect(TabBarController&, ViewController&) override { return allow; }
    void tabBarControllerDidSelect(TabBarController&, ViewController&) override { ++selected; }
  };
  auto tabs = std::make_shared<TabBarController>();
  auto home = std::make_shared<Screen>("Home");
  auto more = std::make_shared<Screen>("More");
  home->tabBarItem().setTitle("首页");
  more->tabBarItem().setTitle("更多");
  // One tab is a bare screen and the other a stack around one. The tab button, the top screen and
  // the tabBarController link must all work through that extra layer.
  tabs->setViewControllers({home, NavigationController::make(more)});
  mztest::ui::showInWindow(tabs);
  ASSERT_EQ(tabs->tabBar()->buttons().size(), 2u);
  EXPECT_EQ(tabs->tabBar()->buttons()[1]->currentTitle(), "更多");
  auto guard = std::make_shared<Guard>();
  tabs->setDelegate(guard);
  take();
  // As with the back button, true means that the tap landed. The refusal shows in the unchanged
  // index and in tapTab, which returns false.
  EXPECT_TRUE(mztest::ui::tapButton("更多"));
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_FALSE(tabs->tapTab(1));
  guard->allow = true;
  EXPECT_TRUE(mztest::ui::tapButton("更多"));
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(guard->selected, 1);
  // The arriving screen has appeared before the leaving one hears didDisappear. More is loaded
  // here for the first time, as a tab's view is not made until the tab is selected.
  EXPECT_EQ(take(), (std::vector<std::string>{"Home willDisappear", "More load", "More willAppear", "More didAppear",
                                               "Home didDisappear"}));
  EXPECT_EQ(mztest::ui::topViewController(), more);
  EXPECT_EQ(more->tabBarController(), tabs);
  // Selecting by code does not report to the delegate, so the count stays at 1 from the tap.
  tabs->setSelectedIndex(0);
  EXPECT_EQ(guard->selected, 1);
}

// A screen that builds its own tabs when its view loads replaces those it was given.
TEST_F(ControllerFixture, NewTabsReplaceTheTabsShown) {
  auto tabs = std::make_shared<TabBarController>();
  auto home = std::make_shared<Screen>("Home");
  auto more = std::make_shared<Screen>("More");
  tabs->setViewControllers({home, more});
  mztest::ui::showInWindow(tabs);
  take();
  auto shop = std::make_shared<Screen>("Shop");
  auto mine = std::make_shared<Screen>("Mine");
  shop->tabBarItem().setTitle("店铺");
  mine->tabBarItem().setTitle("我的");
  // The tabs are already on screen, so this is a live exchange: the old parents must be undone,
  // the first new tab shown and the buttons rebuilt.
  tabs->setViewControllers({shop, mine});
  EXPECT_EQ(tabs->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{shop, mine}));
  for (const auto& gone : {home, more}) {
    EXPECT_FALSE(gone->parentViewController());
    // More was not selected, so its view was not made; isViewLoaded is asked first so that the
    // check does not call view() on it.
    EXPECT_FALSE(gone->isViewLoaded() && gone->view()->superview());
  }
  // Only Home was visible among the old tabs, so More has no entry. Mine has none either until its
  // button is tapped.
  EXPECT_EQ(take(), (std::vector<std::string>{"Home willDisappear", "Shop load", "Shop willAppear", "Shop didAppear",
                                               "Home didDisappear"}));
  EXPECT_EQ(mztest::ui::topViewController(), shop);
  EXPECT_TRUE(mztest::ui::tapButton("我的"));
  EXPECT_EQ(mztest::ui::topViewController(), mine);
}

// What start-up is checked against: each registration as made, each name asked for once.
TEST_F(ControllerFixture, TheRegistryRecordsEachRegistrationAndEachNameAskedFor) {
  auto& registry = ScreenRegistry::shared();
  registry.registerScreen("Recorded", "a", [] { return std::make_shared<Screen>("A"); });
  // Registering a name again is accepted and recorded as a second entry, while the list of screens
  // still holds the name once.
  registry.registerScreen("Recorded", "a", [] { return std::make_shared<Screen>("A again"); });
  EXPECT_TRUE(registry.instantiate("Recorded", "a").ok());
  EXPECT_FALSE(registry.instantiate("Recorded", "absent").ok());
  EXPECT_TRUE(registry.instantiate("Recorded", "a").ok());
  using Name = ScreenRegistry::ScreenName;
  const auto registrations = registry.recordedRegistrations();
  ASSERT_EQ(registrations.size(), 2u);
  EXPECT_EQ(registrations[0].name, (Name{"Recorded", "a"}));
  EXPECT_EQ(registrations[1].name, (Name{"Recorded", "a"}));
  // Two places registering one name are told apart by what they registered.
  EXPECT_NE(*registrations[0].factory, *registrations[1].factory);
  // Asking for "a" twice leaves one entry, and the failed request is kept too, in the order the
  // names were first asked for.
  EXPECT_EQ(registry.recordedRequests(), (std::vector<Name>{{"Recorded", "a"}, {"Recorded", "absent"}}));
  const auto screens = registry.screens();
  EXPECT_EQ(std::count(screens.begin(), screens.end(), Name{"Recorded", "a"}), 1);
  registry.unregisterStoryboard("Recorded");
}

TEST_F(ControllerFixture, SeguesPrepareThenShowAndUnknownOnesChangeNothing) {
  auto& registry = ScreenRegistry::shared();
  registry.registerScreen("Test", "detail", [] { return std::make_shared<Screen>("Detail"); });
  // The initial screen is named before it is registered. That works because the name is looked up
  // only when the initial screen is asked for.
  registry.setInitialScreen("Test", "list");
  registry.registerScreen("Test", "list", [] {
    auto list = std::make_shared<Screen>("List");
    // The destination is looked up when the segue runs, not when it is added. A failed lookup
    // turns into null, the same answer the broken segue gives.
    list->addSegue("gotoDetail", SegueKind::Push, [] { return ScreenRegistry::shared().instantiate("Test", "detail").valueOr(nullptr); });
    list->addSegue("broken", SegueKind::Modal, [] { return nullptr; });
    return list;
  });
  auto list = registry.instantiateInitial("Test");
  ASSERT_TRUE(list.ok()) << list.error();
  EXPECT_EQ((*list)->storyboardIdentifier(), "list");
  auto nav = NavigationController::make(*list);
  mztest::ui::showInWindow(nav);
  take();
  ASSERT_TRUE((*list)->performSegue("gotoDetail", std::string("row 3")).ok());
  // Looking at the first entry alone proves that prepare runs before the new screen is loaded or
  // shown, which is when a screen can still be handed its data.
  EXPECT_EQ(take().front(), "List prepare gotoDetail row 3");
  EXPECT_EQ(nav->topViewController()->storyboardName(), "Test");

  mztest::LogCapture log;
  // An unknown identifier comes back as an error whose message names it, so the caller can tell
  // which segue was meant.
  auto missing = (*list)->performSegue("nowhere");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("nowhere"), std::string::npos);
  // A destination that comes out null is an error as well. The stack still holds List and Detail
  // from the first segue.
  EXPECT_FALSE((*list)->performSegue("broken").ok());
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_FALSE(registry.instantiate("Test", "absent").ok());
  EXPECT_FALSE(registry.instantiateInitial("Nope").ok());
  EXPECT_FALSE(registry.loadView("NoNib").ok());
  registry.registerView("Header", [] { return std::make_shared<View>(Rect(0, 0, 320, 80)); });
  EXPECT_EQ((*registry.loadView("Header"))->frame().height(), 80);
  // The registry is shared with the other tests, so the names made here are taken out again.
  registry.unregisterStoryboard("Test");
  EXPECT_FALSE(registry.hasScreen("Test", "list"));
}

// A screen naming itself as it makes its view (the bar is brought up to date once, after the view is
// made) shows that name at once, and a later name reaches the bar at once too.
TEST_F(ControllerFixture, ATitleSetWhileThePushedScreenMakesItsViewShowsInTheBar) {
  // Its title is first set in viewDidLoad, so a bar filled before the view was made would miss it.
  struct NamedOnLoad : ViewController {
    void viewDidLoad() override { setTitle("聊天"); }
  };
  auto nav = NavigationController::make(std::make_shared<Screen>("A"));
  mztest::ui::showInWindow(nav);
  auto chat = std::make_shared<NamedOnLoad>();
  nav->pushViewController(chat, false);
  EXPECT_EQ(nav->navigationBar()->title(), "聊天");
  ASSERT_NE(nav->navigationBar()->backButton(), nullptr);
  EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "A");
  // No push or pop follows this change; the bar has to take the new title from the screen on top
  // by itself.
  chat->setTitle("陈小姐");
  EXPECT_EQ(nav->navigationBar()->title(), "陈小姐");
}
