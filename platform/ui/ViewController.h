#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace platform {

class NavigationController;
class ScrollView;
class SearchDisplayController;
class TabBarController;

enum class ModalPresentationStyle { FullScreen, OverFullScreen };

// Where the translucent bars over a screen lie, in the coordinates of the root of its view's tree:
// the bottom edge of the bars above it (status and navigation bar) and the top edge of a tab bar
// below it. Containers hand it down to the screen they show.
struct BarOverlap {
  std::optional<double> topBarsBottom;
  std::optional<double> bottomBarTop;
  bool operator==(const BarOverlap&) const = default;
};

// A screen: its view (loaded on first use), the appearance life cycle, containment, modal
// presentation and segues. Transitions put the final state in place at once; with animation the
// "did" half of the life cycle and the completion come kTransitionDuration later on the main
// loop's clock, without animation right away.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  static constexpr double kTransitionDuration = 0.35;
  static constexpr const char* kErrorDomain = "platform.ui";

  ViewController() = default;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;
  virtual ~ViewController() = default;

  // --- the view
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);
  void layoutViewIfNeeded();

  // --- life cycle hooks
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  Appearance appearance() const { return appearance_; }
  bool isVisible() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }
  // Drives the life cycle; containers forward it to the children they show.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

  // --- items
  const std::string& title() const { return title_; }
  // Also the navigation item's title, as on the phone.
  void setTitle(std::string title);
  NavigationItem& navigationItem() { return navigationItem_; }
  TabBarItem& tabBarItem() { return tabBarItem_; }
  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool h) { hidesBottomBar_ = h; }
  // What the navigation stack's toolbar shows while this screen is on top (when the stack shows it).
  const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items);
  // Asked by the navigation controller when the user taps the back button; false keeps the screen.
  virtual bool navigationShouldPopOnBackButton() { return true; }

  // --- content under the bars
  // A screen laid out under translucent bars insets its scroll view (its view, else its view's
  // first subview) by what of the bars lies over it, as the phone does; a screen may opt out.
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsScrollViewInsets_ = a; }
  // A screen that does not extend under the top bars is laid out below the navigation bar.
  bool extendsUnderTopBars() const { return extendsUnderTopBars_; }
  void setExtendsUnderTopBars(bool e) { extendsUnderTopBars_ = e; }
  const BarOverlap& barOverlap() const { return barOverlap_; }
  // Set by the container that lays the view out; applies it at once.
  void setBarOverlap(BarOverlap overlap);
  // Applies the bars' place again: a container passes it on to the screen it shows, a screen
  // insets its scroll view (one that replaced its scroll view calls this).
  virtual void updateScrollViewInsets();

  // --- containment
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
  virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;

  // --- modal presentation
  void presentViewController(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
  // Dismisses what this controller (or its container) presents, or else the controller itself.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const;
  std::shared_ptr<ViewController> presentingViewController() const;
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }

  // --- storyboard and segues
  const std::string& storyboardName() const { return storyboardName_; }
  const std::string& storyboardIdentifier() const { return storyboardIdentifier_; }
  void setStoryboardOrigin(std::string name, std::string identifier) {
    storyboardName_ = std::move(name);
    storyboardIdentifier_ = std::move(identifier);
  }
  using DestinationFactory = std::function<std::shared_ptr<ViewController>()>;
  using CustomPerform = std::function<void(StoryboardSegue&)>;
  void addSegue(std::string identifier, SegueKind kind, DestinationFactory destination, CustomPerform perform = {});
  bool hasSegue(const std::string& identifier) const { return segues_.count(identifier) != 0; }
  // Builds the destination, lets prepareForSegue see it, then shows it. An unknown identifier
  // or a destination that cannot be made is an error and changes nothing.
  Result<void> performSegue(const std::string& identifier, const std::any& sender = {});
  virtual void prepareForSegue(StoryboardSegue& segue, const std::any& sender) {
    (void)segue;
    (void)sender;
  }
  virtual bool shouldPerformSegue(const std::string& identifier, const std::any& sender) {
    (void)identifier;
    (void)sender;
    return true;
  }

  // --- process-wide life-cycle hooks (page tracking and the like): run for every screen after its
  // own viewDidAppear, viewWillDisappear and viewDidDisappear. `dismiss` stands in for every
  // dismissal and lets it happen by calling `proceed`.
  struct LifeCycleHooks {
    std::function<void(ViewController&)> didAppear, willDisappear, didDisappear;
    using Proceed = std::function<void(bool animated, std::function<void()> completion)>;
    std::function<void(ViewController&, bool animated, std::function<void()> completion, const Proceed& proceed)> dismiss;
  };
  static void setLifeCycleHooks(LifeCycleHooks hooks);
  static bool hasLifeCycleHooks();

  std::shared_ptr<SearchDisplayController> searchDisplayController() const { return searchDisplay_; }
  void setSearchDisplayController(std::shared_ptr<SearchDisplayController> c) { searchDisplay_ = std::move(c); }

 protected:
  // The children that appear and disappear with this controller.
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }
  // Puts the children in the given order (children not named keep their place after those named).
  void orderChildren(const std::vector<std::shared_ptr<ViewController>>& order);
  // Schedules `finish` after the transition (at once without animation).
  static void afterTransition(bool animated, std::function<void()> finish);

 private:
  std::shared_ptr<ViewController> rootAncestor() const;
  void dismissPresented(bool animated, std::function<void()> completion);
  void dismissUnhooked(bool animated, std::function<void()> completion);

  std::shared_ptr<View> view_;
  bool loading_ = false;
  Appearance appearance_ = Appearance::Disappeared;
  bool lastAnimated_ = false;
  std::string title_;
  NavigationItem navigationItem_;
  TabBarItem tabBarItem_;
  bool hidesBottomBar_ = false;
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
  bool adjustsScrollViewInsets_ = true;
  bool extendsUnderTopBars_ = true;
  BarOverlap barOverlap_;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::shared_ptr<View> transitionView_;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  std::string storyboardName_;
  std::string storyboardIdentifier_;
  struct SegueEntry {
    SegueKind kind;
    DestinationFactory destination;
    CustomPerform perform;
  };
  std::map<std::string, SegueEntry> segues_;
  std::shared_ptr<SearchDisplayController> searchDisplay_;
};

}  // namespace platform
