#include "finance/MZWithdrawalRecordsViewController.h"

#include "finance/MZFinanceTable.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithDrawalCell.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "platform/ui/NavigationController.h"
#include "service/MZService.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

void MZWithdrawalRecordsViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("提现记录");
  tableView = MZFinanceTable::make(*this);
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  model_->sectionModelArray.push_back(PLSTableViewSectionModel::make(0, 0));

  Loader::Source source;
  source.pageSize = kPageSize;
  source.fetch = [](const MZListRequest& request, platform::Completion<Loader::Reply> done) {
    MZWithDrawService::getWithdrawRecordsWithPage(
        static_cast<std::int64_t>(request.page), static_cast<std::int64_t>(request.pageSize),
        {[done](platform::Result<MZWithDrawService::Page<MZWithdrawInfoModel>> page) {
           if (!page) return done(page.error());
           done(std::move(page->records));
         },
         "withdrawal records"});
  };
  loader_ = Loader::make(std::move(source));
  std::weak_ptr<MZWithdrawalRecordsViewController> weak =
      std::static_pointer_cast<MZWithdrawalRecordsViewController>(shared_from_this());
  loader_->setOnChange([weak](const std::optional<platform::Error>& failure) {
    if (auto self = weak.lock()) self->show(failure);
  });
  addInfiniteScrollingWithActionHandler(
      *tableView,
      [weak] {
        if (auto self = weak.lock()) self->loader_->loadMore();
      },
      TrelInfiniteScrollingPositionBottom);
  infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom)->setEnabled(false);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  loader_->load();
}

void MZWithdrawalRecordsViewController::show(const std::optional<platform::Error>& failure) {
  const MZListState state = loader_->state();
  const MZListState before = shownState_;
  shownState_ = state;
  if (state == MZListState::Loading || state == MZListState::Refreshing || state == MZListState::LoadingMore) return;
  MZViewControllerLoader::dismiss();
  auto more = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom);
  more->stopAnimating();
  if (failure) return MZService::showNotificationwithError(failure);
  if (before == MZListState::LoadingMore) {
    if (loader_->lastPageCount() == 0) {
      MZNotificationManager::showNotificationwith("没有更多了");
      more->setEnabled(false);
      return;
    }
  } else if (state == MZListState::Empty) {
    MZViewControllerLoader::addEmptyIndicatorIn(view(), "提现记录", "没有任何");
  }
  more->setEnabled(loader_->hasMore());
  reloadRows();
}

void MZWithdrawalRecordsViewController::reloadRows() {
  auto& rows = model_->sectionModelArray.front()->cellModelArray;
  rows.clear();
  std::weak_ptr<MZWithdrawalRecordsViewController> weak =
      std::static_pointer_cast<MZWithdrawalRecordsViewController>(shared_from_this());
  for (const auto& record : loader_->items()) {
    auto row = PLSTableViewCellModel::make(MZWithDrawalCell::kHeight, [record] {
      auto cell = MZWithDrawalCell::make();
      cell->setWithDrawalInfo(record);
      return cell;
    });
    row->selectionBlock = [weak, record](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, true);
      auto self = weak.lock();
      if (!self || !self->navigationController()) return;
      auto detail = MZWithdrawalInfoViewController::make();
      detail->withdrawalInfo = record;
      self->navigationController()->pushViewController(detail, true);
    };
    rows.push_back(std::move(row));
  }
  tableView->reloadData();
}
