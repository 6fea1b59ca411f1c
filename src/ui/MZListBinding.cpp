/*
 * Keeps the HUD, the pull, the footer, the placeholder and the failure notice in step with a
 * list's requests. A request starts with showWaiting; its answer goes through settled, which ends
 * the waiting and tells whether the rows should be filled and shown, while a stored copy goes
 * through cachedArrived. The rows must be filled before shown, cleared or switched, because these
 * reload the table. Screen and table may go at any time, so the methods lock them before use.
 */
#include "ui/MZListBinding.h"

#include "platform/ui/Application.h"
#include "service/MZErrorToast.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

void networkActivity(bool on) { platform::Application::shared().setNetworkActivityIndicatorVisible(on); }

}  // namespace

MZListBindingBase::MZListBindingBase(const std::shared_ptr<platform::ViewController>& screen,
                                     const std::shared_ptr<platform::TableView>& table, MZListLook look)
    : screen_(screen), table_(table), look_(std::move(look)) {}

void MZListBindingBase::addFooter(std::function<void()> loadMore) {
  auto table = table_.lock();
  if (!table) return;
  addInfiniteScrollingWithActionHandler(*table, std::move(loadMore), TrelInfiniteScrollingPositionBottom);
  if (auto footer = infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionBottom)) footer->setEnabled(false);
  // Set only once the footer is really added. The later lookups check it first, so a footer this
  // binding did not add is left alone.
  footer_ = true;
}

void MZListBindingBase::addPull(std::function<void()> refresh) {
  auto table = table_.lock();
  if (!table) return;
  pull_ = std::make_shared<platform::RefreshControl>();
  pull_->addAction(platform::kValueChanged, [refresh = std::move(refresh)](platform::Control&) { refresh(); });
  table->setRefreshControl(pull_);
}

void MZListBindingBase::addRetry(std::function<void()> retry) { retry_ = std::move(retry); }

void MZListBindingBase::showWaiting(bool empty) {
  auto screen = screen_.lock();
  if (!screen) return;
  // An old failure notice must not stay up while the list is being asked again.
  hideFailed();
  // `empty` matters only with hudOnlyWhenEmpty; without that flag the HUD shows over existing rows
  // too.
  if (!look_.withoutHud && (empty || !look_.hudOnlyWhenEmpty)) MZViewControllerLoader::showBaseLoadingWithSuperView(screen->view());
  if (look_.networkActivity) networkActivity(true);
}

void MZListBindingBase::stopFooter() {
  auto table = table_.lock();
  if (!footer_ || !table) return;
  if (auto footer = infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionBottom)) footer->stopAnimating();
}

// Ends less than settled does: the pull and the network indicator keep running because the server
// has not answered yet.
bool MZListBindingBase::cachedArrived() {
  auto screen = screen_.lock();
  if (!screen) return false;
  if (!look_.withoutHud) MZViewControllerLoader::dismissInView(screen->view());
  stopFooter();
  return true;
}

bool MZListBindingBase::settled(MZListState before, const std::optional<platform::Error>& failure,
                                std::size_t lastPageCount) {
  auto screen = screen_.lock();
  auto table = table_.lock();
  if (!screen || !table) return false;
  // The waiting ends before the failure is looked at, so the early returns below leave no HUD,
  // pull or footer spinning.
  if (!look_.withoutHud) MZViewControllerLoader::dismissInView(screen->view());
  if (look_.networkActivity) networkActivity(false);
  if (pull_) pull_->endRefreshing();
  auto footer = footer_ ? infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionBottom) : nullptr;
  if (footer) footer->stopAnimating();
  // No toast and no change to the footer: the list stays as it was before the request.
  if (failure && failure->domain == kUnchangedDomain) return false;
  if (failure) {
    // Nothing is appended and the footer stays as it was: the next pull asks the page again.
    MZErrorToast::show(failure, look_.errorText.value_or(PLServiceError::kServerRequestErrorText));
    if (footer && look_.failureEndsMore) footer->setEnabled(false);
    // Comes last, so a look with both flags set ends with the footer on.
    if (footer && look_.failureRetriedByFooter) footer->setEnabled(true);
    return false;
  }
  // Only an empty later page ends here, with its rows unchanged and nothing to reload. An empty
  // page 1 answers true, so that shown can place the placeholder.
  if (footer && before == MZListState::LoadingMore && lastPageCount == 0) {
    if (!look_.noMoreText.empty()) MZNotificationManager::showNotificationwith(look_.noMoreText);
    footer->setEnabled(false);
    return false;
  }
  return true;
}

void MZListBindingBase::cleared(bool endMore) {
  auto table = table_.lock();
  if (!table) return;
  table->reloadData();
  // The table is reloaded either way; without `endMore` the footer keeps its state.
  if (!footer_ || !endMore) return;
  if (auto footer = infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionBottom)) footer->setEnabled(false);
}

void MZListBindingBase::switched(bool empty, bool hasMore) {
  auto screen = screen_.lock();
  if (!screen) return;
  // Ends the waiting without asking whether the new list waits too. MZListBinding::show calls
  // showWaiting after this when it does, so that order must stay.
  if (!look_.withoutHud) MZViewControllerLoader::dismissInView(screen->view());
  if (look_.networkActivity) networkActivity(false);
  stopFooter();
  shown(empty, hasMore);
}

void MZListBindingBase::shown(bool empty, bool hasMore) {
  auto screen = screen_.lock();
  auto table = table_.lock();
  if (!screen || !table) return;
  table->reloadData();
  hideFailed();
  const std::shared_ptr<platform::View> place = placeholderPlace();
  if (!look_.placeholderOwned && empty) MZViewControllerLoader::addEmptyIndicatorIn(place, look_.emptyTitle, look_.emptyPrefix);
  if (!look_.placeholderOwned && !empty) MZViewControllerLoader::removeEmptyIndicatorFromView(place);
  if (!footer_) return;
  // Works both ways: a footer closed by an empty later page opens again when a fresh page 1
  // reports more.
  if (auto footer = infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionBottom)) footer->setEnabled(hasMore);
}

bool MZListBindingBase::offersMore() const {
  auto table = table_.lock();
  auto footer = footer_ && table ? infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionBottom) : nullptr;
  return footer && footer->enabled();
}

// The empty placeholder and the failure notice both use this place, so one appears where the other
// would. Null once the screen or the table is gone.
std::shared_ptr<platform::View> MZListBindingBase::placeholderPlace() const {
  auto screen = screen_.lock();
  auto table = table_.lock();
  if (!screen || !table) return nullptr;
  return look_.placeholderInTable ? std::static_pointer_cast<platform::View>(table) : screen->view();
}

void MZListBindingBase::showFailed() {
  auto place = placeholderPlace();
  auto table = table_.lock();
  // A screen with its own pull, or its own empty view, says what a failure leaves itself.
  if (!retry_ || look_.placeholderOwned || !place || table->refreshControl()) return;
  failedNotice_.show(place, retry_);
}

void MZListBindingBase::hideFailed() {
  failedNotice_.hide();
}
