#include "finance/MZShopRevenueController.h"

#include "finance/MZAccountBalanceController.h"
#include "finance/MZFinanceTable.h"
#include "finance/MZMoney.h"
#include "finance/MZTradeRecordController.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawalRecordsViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZService.h"

namespace {

std::shared_ptr<platform::ViewController> screen(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  return made ? *made : nullptr;
}

}  // namespace

void MZShopRevenueController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("店铺收入");
  MZFinanceTable::emptyBackTitle(*this);
  tableView = MZFinanceTable::make(*this, platform::TableViewStyle::Grouped);
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  std::weak_ptr<MZShopRevenueController> weak = std::static_pointer_cast<MZShopRevenueController>(shared_from_this());

  auto balanceCell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Value1, "");
  balanceCell->textLabel()->setText("账户余额");
  balanceCell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  balanceLabel = balanceCell->detailTextLabel();
  balanceLabel->setText("...");
  auto balanceRow = PLSTableViewCellModel::make(50, [balanceCell] { return balanceCell; });
  balanceRow->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    auto self = weak.lock();
    if (!self || !self->navigationController()) return;
    auto balance = MZAccountBalanceController::make();
    balance->originBalance = self->balanceLabel->text();
    self->navigationController()->pushViewController(balance, true);
  };
  auto link = [weak](const char* title, const char* storyboard, const char* identifier) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "");
    cell->textLabel()->setText(title);
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    auto row = PLSTableViewCellModel::make(44, [cell] { return cell; });
    row->selectionBlock = [weak, storyboard, identifier](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, true);
      auto self = weak.lock();
      if (!self || !self->navigationController()) return;
      if (auto next = screen(storyboard, identifier)) self->navigationController()->pushViewController(next, true);
    };
    return row;
  };
  auto money = PLSTableViewSectionModel::make(10, 10);
  money->cellModelArray = {balanceRow};
  auto records = PLSTableViewSectionModel::make(10, 10);
  records->cellModelArray = {
      link("提现记录", MZWithdrawalRecordsViewController::kStoryboard, MZWithdrawalRecordsViewController::kIdentifier),
      link("交易记录", MZTradeRecordController::kStoryboard, MZTradeRecordController::kIdentifier)};
  model_->sectionModelArray = {money, records};
  tableView->reloadData();
  loadBalance();
}

void MZShopRevenueController::loadBalance() {
  std::weak_ptr<MZShopRevenueController> weak = std::static_pointer_cast<MZShopRevenueController>(shared_from_this());
  MZWithDrawService::getAmountWithBlock({[weak](platform::Result<std::int64_t> cents) {
                                           auto self = weak.lock();
                                           if (!self) return;
                                           if (!cents) return MZService::showNotificationwithError(cents.error(), "获取数据失败");
                                           self->balanceLabel->setText(MZMoney::yuanText(*cents));
                                           self->tableView->reloadData();
                                         },
                                         "revenue balance"});
}
