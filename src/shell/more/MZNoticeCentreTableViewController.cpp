#include "shell/more/MZNoticeCentreTableViewController.h"

#include <algorithm>

#include "account/APNSManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "service/MZService.h"
#include "service/MZSimpleDataManager.h"
#include "shell/more/MZSystemSettingService.h"
#include "shell/more/MZVNoticeCell.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "web/MZWebViewController.h"

namespace {

using Notice = MZNoticeCentreTableViewController::Notice;

// A first page of more than six notices lets the merchant load more; a further page does as long
// as it brought any.
bool mayLoadMore(std::size_t page, std::size_t count) { return page <= 1 ? count > 6 : count > 0; }

std::optional<std::size_t> indexOf(const std::vector<Notice>& list, const Notice& notice) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Notice& n) { return n && notice && *n == *notice; });
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

void setNetworkActivity(bool on) { platform::Application::shared().setNetworkActivityIndicatorVisible(on); }

}  // namespace

const std::vector<Notice>& MZNoticeCentreTableViewController::notices() const {
  static const std::vector<Notice> none;
  return list_ ? list_->items() : none;
}

void MZNoticeCentreTableViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("系统消息");
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->registerCell(kCellIdentifier, [](const std::string& id) { return std::make_shared<MZVNoticeCell>(id); });
  view()->addSubview(tableView);

  const auto& kept = MZSimpleDataManager::sharedInstance().notice_list;
  hasItems = kept && !kept->empty();
  std::vector<Notice> shown = kept ? *kept : std::vector<Notice>{};
  itemsArrayDataSource = ArrayDataSource<Notice>::initWithItems(
      shown, kCellIdentifier, [](platform::TableViewCell& cell, const Notice& notice) {
        if (auto row = dynamic_cast<MZVNoticeCell*>(&cell); row && notice) row->setViewsByObject(*notice);
      });
  std::weak_ptr<MZNoticeCentreTableViewController> weak =
      std::static_pointer_cast<MZNoticeCentreTableViewController>(shared_from_this());
  itemsArrayDataSource->putCanEditAllCellBlock([] { return true; },
                                               [weak](const Notice& notice) {
                                                 if (auto self = weak.lock()) self->deleteNotice(notice);
                                               });
  tableView->setDataSource(itemsArrayDataSource);
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(
      std::static_pointer_cast<MZNoticeCentreTableViewController>(shared_from_this())));
  tableView->setTableFooterView(std::make_shared<platform::View>());

  List::Source source;
  source.pageSize = MZSystemSettingService::kNoticePageSize;
  source.hasMoreAfter = mayLoadMore;
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    if (!self) return done.abandon();
    auto answer = [done](platform::Result<MZNoticeResponse> reply) {
      if (!reply) return done(List::Reply(reply.error()));
      std::vector<Notice> got;
      for (auto& notice : reply->data) got.push_back(std::make_shared<MZNoticeModel>(std::move(notice)));
      done(List::Reply(std::move(got)));
    };
    if (request.page <= 1) {
      MZSystemSettingService::noticeCenterDataWithBlock({answer, "notice list"});
      return;
    }
    const auto& held = self->notices();
    const Notice last = held.empty() ? nullptr : held.back();
    if (last) platform::logInfo("Last N id:" + std::to_string(last->n_id));
    MZSystemSettingService::noticeCenterMoreDataWithNoticeModel(last, {answer, "notice list, more"});
  };
  list_ = List::make(std::move(source));
  list_->setOnChange([weak](const std::optional<platform::Error>& failure) {
    if (auto self = weak.lock()) self->listChanged(failure);
  });
  if (hasItems) list_->setItems(shown);

  if (hasItems) loadFirstPage();
  addInfiniteScrollingWithActionHandler(*tableView, [weak] {
    if (auto self = weak.lock()) self->loadMore();
  }, TrelInfiniteScrollingPositionBottom);
  setLoadMoreEnabled(false);
}

void MZNoticeCentreTableViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  APNSManager::sharedInstance().hasSystemNotification = false;
}

void MZNoticeCentreTableViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  if (!hasItems) loadFirstPage();
}

void MZNoticeCentreTableViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  setNetworkActivity(false);
  MZViewControllerLoader::dismiss();
}

void MZNoticeCentreTableViewController::setLoadMoreEnabled(bool enabled) {
  if (auto control = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom))
    control->setEnabled(enabled);
}

void MZNoticeCentreTableViewController::stopLoadMoreAnimation() {
  if (auto control = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom))
    control->stopAnimating();
}

void MZNoticeCentreTableViewController::loadFirstPage() {
  setNetworkActivity(true);
  if (tableView->numberOfRows(0) == 0) MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  waiting_ = Waiting::FirstPage;
  list_->refresh();
}

void MZNoticeCentreTableViewController::loadMore() {
  platform::logInfo("LOADIND MORE");
  if (notices().empty() || list_->state() != MZListState::Content) return stopLoadMoreAnimation();
  waiting_ = Waiting::More;
  countBeforeMore_ = notices().size();
  list_->loadMore();
  // The skeleton refuses when it knows of no further page; the control then just stops.
  if (list_->state() != MZListState::LoadingMore) {
    waiting_ = Waiting::Nothing;
    stopLoadMoreAnimation();
  }
}

void MZNoticeCentreTableViewController::showList() {
  itemsArrayDataSource->setListItems(notices());
  tableView->reloadData();
}

void MZNoticeCentreTableViewController::listChanged(const std::optional<platform::Error>& failure) {
  const auto state = list_->state();
  if (state == MZListState::Loading || state == MZListState::Refreshing || state == MZListState::LoadingMore) return;
  const auto answered = std::exchange(waiting_, Waiting::Nothing);
  if (answered == Waiting::Nothing) {
    // The screen's own change (a deletion, or a row put back): the placeholder follows the rows
    // the table shows, further pages included.
    if (!deleting_) showList();
    if (notices().empty()) {
      MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyTitle, kEmptyPrefix);
    } else {
      MZViewControllerLoader::removeEmptyIndicatorFromView(view());
    }
    return;
  }
  stopLoadMoreAnimation();
  if (answered == Waiting::FirstPage) {
    setNetworkActivity(false);
    MZViewControllerLoader::dismiss();
    if (failure) return MZService::showNotificationwithError(failure, std::string(kLoadFailed));
    MZSimpleDataManager::sharedInstance().notice_list = notices();
    showList();
    setLoadMoreEnabled(list_->hasMore());
    if (notices().empty()) {
      platform::logInfo("Notice List - Empty list");
      MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyTitle, kEmptyPrefix);
    }
    return;
  }
  if (failure) {
    MZService::showNotificationwithError(failure, std::string(kLoadFailed));
    setLoadMoreEnabled(false);
    return;
  }
  if (notices().size() > countBeforeMore_) {
    showList();
    return;
  }
  setLoadMoreEnabled(false);
  MZService::showNotificationwithError(std::nullopt, std::string(kNoMore));
  platform::logInfo("Notice List Reload - Empty list");
}

std::optional<double> MZNoticeCentreTableViewController::heightForRow(platform::TableView&, platform::IndexPath) {
  return MZVNoticeCell::kHeight;
}

void MZNoticeCentreTableViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const Notice* found = itemsArrayDataSource->itemAtIndexPath(indexPath);
  if (!found || !*found) return;
  const Notice notice = *found;
  if (notice->is_read == 0) {
    // The kept first page holds the same notice objects, so it reads as read too.
    notice->is_read = 1;
    table.reloadData();
    MZSystemSettingService::noticeCenterDataMaskAsReadWithNoticeModel(
        notice, {[](platform::Result<void> marked) {
                   if (!marked) MZService::showNotificationwithError(marked.error(), std::string(kLoadFailed));
                 },
                 "notice read"});
  }
  if (notice->url.empty()) return;
  if (auto page = MZWebViewController::webViewWithUrl(notice->url, false)) {
    if (auto nav = navigationController()) nav->pushViewController(page, true);
  }
}

void MZNoticeCentreTableViewController::deleteNotice(const Notice& notice) {
  if (!notice) return;
  auto& kept = MZSimpleDataManager::sharedInstance().notice_list;
  std::optional<std::size_t> keptIndex;
  if (kept) {
    keptIndex = indexOf(*kept, notice);
    if (keptIndex) kept->erase(kept->begin() + static_cast<std::ptrdiff_t>(*keptIndex));
  }
  const auto shownIndex = indexOf(notices(), notice).value_or(notices().size());
  std::vector<Notice> remaining = notices();
  if (shownIndex < remaining.size()) remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(shownIndex));
  deleting_ = true;
  list_->setItems(std::move(remaining));
  deleting_ = false;

  std::weak_ptr<MZNoticeCentreTableViewController> weak =
      std::static_pointer_cast<MZNoticeCentreTableViewController>(shared_from_this());
  MZSystemSettingService::noticeCenterDataDeleteWithNoticeModel(
      notice, {[weak, notice, keptIndex, shownIndex](platform::Result<void> deleted) {
                 if (deleted) return MZService::showNotificationwithError(std::nullopt, std::string(kDeleted));
                 MZService::showNotificationwithError(deleted.error(), std::string(kDeleteFailed));
                 // The server still holds the notice: it goes back where it was.
                 auto& kept = MZSimpleDataManager::sharedInstance().notice_list;
                 if (keptIndex && kept && !indexOf(*kept, notice)) {
                   kept->insert(kept->begin() + static_cast<std::ptrdiff_t>(std::min(*keptIndex, kept->size())), notice);
                 }
                 if (auto self = weak.lock()) self->putBack(notice, shownIndex);
               },
               "notice delete"});
}

void MZNoticeCentreTableViewController::putBack(const Notice& notice, std::size_t index) {
  if (indexOf(notices(), notice)) return;
  std::vector<Notice> items = notices();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), notice);
  list_->setItems(std::move(items));
}
