/*
 * Lists the system notices page by page, marks them read when tapped and deletes them on request.
 * Replies pass from the service through the source bound in viewDidLoad() into the list, whose
 * items showList() hands to the table's data source; deletions and restorals go in through the
 * list's loader. MZKeptNotices holds the first page between visits. With a kept page the screen
 * shows it at once and refreshes it; without one, the first load waits for viewDidAppear().
 */
#include "shell/more/MZNoticeCentreTableViewController.h"

#include <algorithm>

#include "account/APNSManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "service/MZErrorToast.h"
#include "service/MZKeptNotices.h"
#include "shell/more/MZSystemSettingService.h"
#include "shell/more/MZVNoticeCell.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZWebViewController.h"

namespace {

using Notice = MZNoticeCentreTableViewController::Notice;

// A first page of more than six notices lets the merchant load more; a further page does as long
// as it brought any.
bool mayLoadMore(std::size_t page, std::size_t count) { return page <= 1 ? count > 6 : count > 0; }

std::optional<std::size_t> indexOf(const std::vector<Notice>& list, const Notice& notice) {
  // Notices are compared with the model's own == and not by pointer, so an equal notice from a
  // newer reply is still found. Null entries match nothing.
  auto it = std::find_if(list.begin(), list.end(), [&](const Notice& n) { return n && notice && *n == *notice; });
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

void setNetworkActivity(bool on) { platform::Application::shared().setNetworkActivityIndicatorVisible(on); }

}  // namespace

const std::vector<Notice>& MZNoticeCentreTableViewController::notices() const {
  // The shared empty vector gives callers a valid reference before viewDidLoad() has bound the
  // list.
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

  const auto& kept = MZKeptNotices::sharedInstance().page();
  // A page that was kept but is empty counts as nothing to show, so the first load is then left to
  // viewDidAppear().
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
  // With six notices on page 1 the list ends there and with seven it can go on, while on page 2 a
  // single notice is enough.
  source.hasMoreAfter = mayLoadMore;
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    // With the screen gone there is nothing to fetch for, and the completion is abandoned
    // explicitly instead of being left unanswered.
    if (!self) return done.abandon();
    // Both requests share this adapter, which passes an error through and wraps each model in a
    // shared pointer, the form that the list and the kept page hold.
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
    // Further pages are asked for by the last notice held and not by page number. The pointer is
    // copied, so the notice lives on even if the list changes, and it is null when the list is
    // empty.
    const Notice last = held.empty() ? nullptr : held.back();
    if (last) platform::logInfo("Last N id:" + std::to_string(last->n_id));
    MZSystemSettingService::noticeCenterMoreDataWithNoticeModel(last, {answer, "notice list, more"});
  };
  // Only the first page is kept for the next visit.
  source.answered = [](const MZListRequest& request, std::span<const Notice> page,
                       const std::optional<platform::Error>& failure) {
    // A failure leaves the earlier kept page alone, whereas an empty first page replaces it.
    if (failure || request.page > 1) return;
    if (page.empty()) platform::logInfo("Notice List - Empty list");
    MZKeptNotices::sharedInstance().keep(std::vector<Notice>(page.begin(), page.end()));
  };
  list_ = List::bind(std::static_pointer_cast<MZNoticeCentreTableViewController>(shared_from_this()), tableView,
                     std::move(source), &MZNoticeCentreTableViewController::showList,
                     MZListLook()
                         .empty(kEmptyTitle, kEmptyPrefix)
                         .error(kLoadFailed)
                         .noMore(kNoMore)
                         .network()
                         .hudWhenEmpty()
                         .endMoreOnFailure());
  if (hasItems) {
    // The kept notices go in before the refresh, so the table has rows to show while the request
    // runs.
    list_->loader()->setItems(shown);
    loadFirstPage();
  }
}

void MZNoticeCentreTableViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  APNSManager::sharedInstance().systemNoticesSeen();
}

void MZNoticeCentreTableViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // When there were kept notices, viewDidLoad() has already started the load. Otherwise it starts
  // here, and again on a return from a pushed page as long as hasItems is false.
  if (!hasItems) loadFirstPage();
}

void MZNoticeCentreTableViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // The screen can be left while a request is still running, so the activity sign and the loader
  // are taken down here without waiting for the answer.
  setNetworkActivity(false);
  MZViewControllerLoader::dismiss();
}

void MZNoticeCentreTableViewController::loadFirstPage() {
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  // Needs the list bound in viewDidLoad(); both callers run after that point.
  list_->refresh();
}

void MZNoticeCentreTableViewController::loadMore() {
  platform::logInfo("LOADIND MORE");
  list_->loadMore();
}

void MZNoticeCentreTableViewController::showList(const std::vector<Notice>& notices) {
  itemsArrayDataSource->setListItems(notices);
}

std::optional<double> MZNoticeCentreTableViewController::heightForRow(platform::TableView&, platform::IndexPath) {
  return MZVNoticeCell::kHeight;
}

void MZNoticeCentreTableViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const Notice* found = itemsArrayDataSource->itemAtIndexPath(indexPath);
  if (!found || !*found) return;
  // found points into the data source, so the shared pointer is copied to keep the notice alive
  // through the reload and the request.
  const Notice notice = *found;
  if (notice->is_read == 0) {
    // The kept first page holds the same notice objects, so it reads as read too.
    notice->is_read = 1;
    table.reloadData();
    // The row already shows as read when the request goes out. A failure only shows a message, and
    // the local mark stays.
    MZSystemSettingService::noticeCenterDataMaskAsReadWithNoticeModel(
        notice, {[](platform::Result<void> marked) {
                   if (!marked) MZErrorToast::show(marked.error(), std::string(kLoadFailed));
                 },
                 "notice read"});
  }
  if (notice->url.empty()) return;
  if (auto page = MZWebViewController::webViewWithUrl(notice->url, false)) {
    if (auto nav = navigationController()) nav->pushViewController(page, true);
  }
}

// Takes the notice out of the kept page and the shown list first and asks the server afterwards,
// so the row goes without a wait. Both positions are remembered for a failed request. They are
// looked up separately because the shown list can hold further pages that the kept one does not.
void MZNoticeCentreTableViewController::deleteNotice(const Notice& notice) {
  if (!notice) return;
  auto& kept = MZKeptNotices::sharedInstance();
  std::optional<std::size_t> keptIndex;
  if (kept.page()) {
    keptIndex = indexOf(*kept.page(), notice);
    if (keptIndex) kept.removeAt(*keptIndex);
  }
  // A notice that is not in the list gets the index one past the end, which skips the erase below
  // and makes putBack() append.
  const auto shownIndex = indexOf(notices(), notice).value_or(notices().size());
  std::vector<Notice> remaining = notices();
  if (shownIndex < remaining.size()) remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(shownIndex));
  list_->loader()->setItems(std::move(remaining));

  std::weak_ptr<MZNoticeCentreTableViewController> weak =
      std::static_pointer_cast<MZNoticeCentreTableViewController>(shared_from_this());
  MZSystemSettingService::noticeCenterDataDeleteWithNoticeModel(
      notice, {[weak, notice, keptIndex, shownIndex](platform::Result<void> deleted) {
                 if (deleted) return MZErrorToast::show(std::nullopt, std::string(kDeleted));
                 MZErrorToast::show(deleted.error(), std::string(kDeleteFailed));
                 // The server still holds the notice: it goes back where it was.
                 auto& kept = MZKeptNotices::sharedInstance();
                 // The kept page is shared by the whole program, so it is repaired even when the
                 // screen has gone. The search guards against a duplicate if a refresh has brought
                 // the notice back in the meantime.
                 if (keptIndex && kept.page() && !indexOf(*kept.page(), notice)) kept.insertAt(*keptIndex, notice);
                 if (auto self = weak.lock()) self->putBack(notice, shownIndex);
               },
               "notice delete"});
}

void MZNoticeCentreTableViewController::putBack(const Notice& notice, std::size_t index) {
  // A refresh during the request may already have returned the notice, and a second insert would
  // show it twice.
  if (indexOf(notices(), notice)) return;
  std::vector<Notice> items = notices();
  // The list may have become shorter since the deletion, so the index is capped: index 5 with 3
  // items left inserts at the end, position 3.
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), notice);
  list_->loader()->setItems(std::move(items));
}
