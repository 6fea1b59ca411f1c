/*
 * Lists withdrawals page by page and opens the detail of a tapped one. A list binding gets a page
 * source, which adapts the withdrawal service to the loader's reply, and a row builder, which
 * turns the records it is given into table rows. The tap on a row hands its record to the detail
 * screen, which then needs no request of its own.
 */
#include "finance/MZWithdrawalRecordsViewController.h"

#include "finance/MZFinanceTable.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithDrawalCell.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "platform/ui/NavigationController.h"

void MZWithdrawalRecordsViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("提现记录");
  tableView = MZFinanceTable::make(*this);
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  // reloadRows() takes the front section without checking, so this one must exist before the list
  // is bound and loaded.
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
  list_ = List::bind(std::static_pointer_cast<MZWithdrawalRecordsViewController>(shared_from_this()), tableView,
                     std::move(source), &MZWithdrawalRecordsViewController::reloadRows,
                     MZListLook().empty("提现记录", "没有任何"));
  list_->load();
}

void MZWithdrawalRecordsViewController::reloadRows(const std::vector<MZWithdrawInfoModel>& records) {
  auto& rows = model_->sectionModelArray.front()->cellModelArray;
  // The rows are rebuilt from nothing, so records has to be the whole list to show, not just the
  // latest page.
  rows.clear();
  // The controller owns the model and the model owns the rows, so a strong reference in a row's
  // block would keep the screen alive for good.
  std::weak_ptr<MZWithdrawalRecordsViewController> weak =
      std::static_pointer_cast<MZWithdrawalRecordsViewController>(shared_from_this());
  for (const auto& record : records) {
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
}
