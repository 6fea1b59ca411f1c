/*
 * Runs the tag editing screen of one customer: the chosen chips on top and, below them, either the
 * shop's tags or, while a name is typed, a filtered table. The three child controllers share one
 * manager, handed to them when a fetch succeeds. A change made in one child comes back as a
 * delegate call, and this screen then reloads the others that show it. Leaving with changes asks
 * whether to save, a successful save pops the screen, and the caller gets the names as the screen
 * goes.
 */
#include "customers/screens/MZCustomerTagsViewController.h"

#include <algorithm>

#include "platform/foundation/Utf16.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using Self = MZCustomerTagsViewController;

}  // namespace

std::shared_ptr<MZCustomerTagsViewController> MZCustomerTagsViewController::initWithCustomerName(std::string customerName, std::int32_t fansId,
                                                                                                 std::int32_t buyerId, SelectedTagsBlock needRefresh) {
  auto screen = std::make_shared<MZCustomerTagsViewController>();
  screen->customerName = std::move(customerName);
  screen->fansId = fansId;
  screen->buyerId = buyerId;
  // Kept until the screen goes away; it then gets the manager's names, whether or not the user
  // chose to save.
  screen->selectedTagsBlock = std::move(needRefresh);
  return screen;
}

void MZCustomerTagsViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // Its fields are laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  setTitle(customerName + "的标签");
  view()->setBackgroundColor(platform::Color::whiteColor());
  auto self = std::static_pointer_cast<Self>(shared_from_this());
  std::weak_ptr<Self> weak = self;
  navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(kDone, platform::BarButtonItem::Style::Done,
                                                                                   [weak](platform::BarButtonItem&) {
                                                                                     if (auto me = weak.lock()) me->finishEditingTags();
                                                                                   }));
  const auto bounds = view()->bounds();
  // The chosen chips size themselves; the view below takes the rest of the height.
  selectedTagsVC = MZCustomerSelectedTagsViewController::initWithFrame(platform::Rect(0, 0, bounds.width(), 0));
  selectedTagsVC->delegate = std::static_pointer_cast<MZCustomerSelectedTagsViewControllerDelegate>(self);
  addChildViewController(selectedTagsVC);
  view()->addSubview(selectedTagsVC->view());
  // Read only after the chips' view has been asked for, because that view may no longer have the
  // height 0 it was given. Both lists below start at this edge.
  const double top = selectedTagsVC->view()->frame().height();
  const platform::Rect below(0, top, bounds.width(), bounds.height() - top);
  allTagsVC = MZCustomerAllTagsViewController::initWithFrame(below);
  allTagsVC->delegate = std::static_pointer_cast<MZCustomerAllTagsViewControllerDelegate>(self);
  addChildViewController(allTagsVC);
  view()->addSubview(allTagsVC->view());
  // The filter view comes on screen only through the transitions.
  filterTagsVC = MZCustomerFilterTagViewController::initWithFrame(below);
  filterTagsVC->delegate = std::static_pointer_cast<MZCustomerFilterTagViewControllerDelegate>(self);
  addChildViewController(filterTagsVC);
  selectedView = selectedTagsVC->selectedTagsView;
  input = selectedTagsVC->inputTextField;
  allView = allTagsVC->allTagsView;
  // Asking for the view makes it load although it is not on screen yet; the table read on the next
  // line is there only after that.
  filterTagsVC->view();
  filterTable = filterTagsVC->tableView;
  // Comes last, because the manager reports to this screen and a successful fetch is passed
  // straight on to the three children, which must exist by then.
  dataSourceService = MZCustomerManager::initWithFansId(fansId, buyerId, std::static_pointer_cast<MZCustomerManagerDelegate>(self));
}

void MZCustomerTagsViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // pop() sets leaving_, so that way out skips the stack test. Other ways out, such as the back
  // button with nothing changed, are known by the screen missing from the stack. Without a
  // navigation controller the screen counts as leaving.
  if (!leaving_ && navigationController()) {
    // Covered by a screen above (an alert): not leaving.
    const auto stack = navigationController()->viewControllers();
    if (std::find(stack.begin(), stack.end(), shared_from_this()) != stack.end()) return;
  }
  if (selectedTagsBlock && dataSourceService) selectedTagsBlock(dataSourceService->namesForCaller());
  // Cuts the manager's way back to this screen, so a reply that comes later is not handled here.
  if (dataSourceService) dataSourceService->serviceDelegate.reset();
}

// Returning false holds the back step while the alert asks. "不保存" pops at once; "保存" only starts
// the save, and the pop follows when that succeeds. With no manager or no changes the back step
// goes through unasked.
bool MZCustomerTagsViewController::navigationShouldPopOnBackButton() {
  if (!dataSourceService || !dataSourceService->isChanged()) return true;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  auto alert = std::make_shared<platform::AlertController>(std::string(), std::string("保存本次编辑？"), platform::AlertController::Style::Alert);
  alert->addAction(std::make_shared<platform::AlertAction>("不保存", platform::AlertAction::Style::Cancel, [weak](platform::AlertAction&) {
    if (auto self = weak.lock()) self->pop();
  }));
  alert->addAction(std::make_shared<platform::AlertAction>("保存", platform::AlertAction::Style::Default, [weak](platform::AlertAction&) {
    if (auto self = weak.lock()) self->finishEditingTags();
  }));
  presentViewController(alert, true);
  return false;
}

void MZCustomerTagsViewController::pop() {
  // Set before the pop, because viewWillDisappear reads it while the screen is being taken off.
  leaving_ = true;
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Starts the save without closing the screen. The pop waits for a good result in
// endUpdateWithResult, so a failed save leaves the user on the screen.
void MZCustomerTagsViewController::finishEditingTags() {
  if (dataSourceService) dataSourceService->save();
}

void MZCustomerTagsViewController::beginFetch() { MZViewControllerLoader::showBaseLoadingWithSuperView(view()); }
void MZCustomerTagsViewController::beginUpdate() { MZViewControllerLoader::showBaseLoadingWithSuperView(view()); }

// The loading view goes for either result. After a failure the children keep the data source they
// had, which is none if no fetch has succeeded yet.
void MZCustomerTagsViewController::endFetchWithResult(bool ok) {
  MZViewControllerLoader::dismiss();
  if (!ok) return;
  selectedTagsVC->setDataSource(dataSourceService);
  allTagsVC->setDataSource(dataSourceService);
  // The filter gets the manager but no reload, since its rows depend on the typed text and are
  // loaded when that changes.
  filterTagsVC->setDataSource(dataSourceService);
  selectedTagsVC->reloadAllData();
  allTagsVC->reloadAllData();
}

void MZCustomerTagsViewController::endUpdateWithResult(bool ok) {
  MZViewControllerLoader::dismiss();
  if (ok) pop();
}

void MZCustomerTagsViewController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  // The view gets its height below the navigation bar after it loaded: the lists below the chips
  // reach its bottom, whatever height they were made with.
  const double height = view()->bounds().height();
  // Only the height is adjusted and the top stays: in a view 600 high, a list starting at 100
  // becomes 500 high. A list that already ends at the bottom is left alone, so repeated layout
  // passes do not resize it again.
  if (allTagsVC && allTagsVC->frame.maxY() != height) {
    const auto f = allTagsVC->frame;
    allTagsVC->resizeFrameTo(platform::Rect(f.x(), f.y(), f.width(), height - f.y()));
  }
  if (filterTagsVC && filterTagsVC->frame.maxY() != height) {
    const auto f = filterTagsVC->frame;
    filterTagsVC->resizeFrameTo(platform::Rect(f.x(), f.y(), f.width(), height - f.y()));
  }
}

void MZCustomerTagsViewController::customerSelectedTagsViewDidFrameChange(MZCustomerSelectedTagsViewController&, platform::Rect from,
                                                                          platform::Rect to) {
  // The top moves by the change and the height gives it up, so the bottom edge stays. If the chips
  // grow from 51 to 84, a list at 51 that is 549 high moves to 84 and becomes 516 high, still
  // ending at 600. The list that is off screen is moved too, so it fits when it is swapped in.
  const double change = to.height() - from.height();
  if (allTagsVC) {
    const auto f = allTagsVC->frame;
    allTagsVC->resizeFrameTo(platform::Rect(f.x(), f.y() + change, f.width(), f.height() - change));
  }
  if (filterTagsVC) {
    const auto f = filterTagsVC->frame;
    filterTagsVC->resizeFrameTo(platform::Rect(f.x(), f.y() + change, f.width(), f.height() - change));
  }
}

void MZCustomerTagsViewController::customerSelectedTagsViewTextFieldDidEndChangingWithString(MZCustomerSelectedTagsViewController&,
                                                                                            const std::string& text) {
  if (text.empty()) {
    showAllTagsView();
    return;
  }
  // Whether a view has a superview tells which list is on screen. With the filter already there
  // only its rows change; the transition below starts only from the shop's list, so further
  // letters do not start it again.
  if (filterTagsVC->view()->superview()) {
    filterTagsVC->reloadAllDataWithSearchText(text);
    return;
  }
  if (!allTagsVC->view()->superview()) return;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  platform::View::animate(
      kTransition,
      [root = view(), from = allTagsVC->view(), to = filterTagsVC->view()] {
        from->removeFromSuperview();
        root->addSubview(to);
      },
      [weak](bool) {
        // The screen may be gone when the transition ends, so the completion holds it weakly and
        // then does nothing.
        auto me = weak.lock();
        if (!me) return;
        me->filterTagsVC->didMoveToParentViewController(me.get());
        // Typing goes on during the transition: mark what the input holds now, not its first letter.
        me->filterTagsVC->reloadAllDataWithSearchText(me->selectedTagsVC->inputTextField->text());
      });
}

void MZCustomerTagsViewController::showAllTagsView() {
  // Callers do not check which list is showing, so a list already on screen ends the call without
  // a transition.
  if (allTagsVC->view()->superview()) return;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  platform::View::animate(
      kTransition,
      [root = view(), from = filterTagsVC->view(), to = allTagsVC->view()] {
        from->removeFromSuperview();
        root->addSubview(to);
      },
      [weak](bool) {
        if (auto me = weak.lock()) me->allTagsVC->didMoveToParentViewController(me.get());
      });
}

// The change came from the chips, so the search ends and only the shop's list is reloaded, to show
// which tags the customer now carries.
void MZCustomerTagsViewController::customerSelectedTagsViewDidModifyUserTag() {
  showAllTagsView();
  allTagsVC->reloadAllData();
}

void MZCustomerTagsViewController::customerAllTagsViewWillBeginDragging(platform::ScrollView&) { selectedTagsVC->hiddenKeyboard(); }

// The change came from the shop's list, so only the chips are reloaded.
void MZCustomerTagsViewController::customerAllTagsViewDidModifyUserTag() { selectedTagsVC->reloadAllData(); }

void MZCustomerTagsViewController::customerFilterTagViewWillBeginDragging(platform::TableView&) { selectedTagsVC->hiddenKeyboard(); }

// A choice in the filter ends the search: the chips reload and the typed text is cleared, the
// shop's list takes up the change, and then it replaces the filter.
void MZCustomerTagsViewController::customerFilterTagViewDidModifyUserTag() {
  selectedTagsVC->reloadAllDataWithClearTextField();
  allTagsVC->reloadAllData();
  showAllTagsView();
}
