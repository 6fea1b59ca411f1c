#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/MZFinanceModels.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// The shop's payment trades in four tabs by state, ten a page. A tab switch (tap or swipe) asks
// page 1 of the new tab as a new request of the list, so a late reply of the tab left is dropped.
class MZTradeRecordController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "WithDrawal";
  static constexpr const char* kIdentifier = "tradeRecord";
  static constexpr std::size_t kPageSize = 10;
  static constexpr double kHeadHeight = 36;
  using List = MZListBinding<MZTradeRecordModel>;
  using Loader = List::Loader;

  // "doing", "refund", "success", "failed" (any other value).
  static std::string statusParameter(std::uint64_t status);

  void viewDidLoad() override;
  // Selects a tab (also the one selected, which reloads it).
  void setScrollSeperateFrame(std::uint64_t status);

  std::uint64_t tradeStatus = 0;
  // The next page load more asks for.
  std::size_t page() const { return list_ ? list_->loader()->page() + 1 : 1; }
  const std::shared_ptr<Loader>& loader() const { return list_->loader(); }
  std::shared_ptr<platform::View> headView, seperateV;
  std::shared_ptr<platform::Label> proceedLB, returnMoneyLB, successLB, failureLB;
  std::shared_ptr<platform::TableView> tableView;

 private:
  void reloadRows(const std::vector<MZTradeRecordModel>& trades);
  std::shared_ptr<List> list_;
  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
};

// A row of one trade's detail.
class MZTradeRecordDetailCell : public platform::TableViewCell {
 public:
  static std::shared_ptr<MZTradeRecordDetailCell> make(std::string identifier);
  explicit MZTradeRecordDetailCell(std::string identifier)
      : TableViewCell(platform::CellStyle::Default, std::move(identifier)) {}
  void setViewByTradeRecord(const MZTradeRecordModel& record, bool ifFailed);

  std::optional<std::string> tid;
  std::shared_ptr<platform::Label> amountLB, amountNumLB, orderNameLB, otherLB, statusLB, timeStartLB, timeEndLB,
      payMethodLB, orderIdLB, typeIdLB;
};

// One payment trade's detail records, with the button to its order's page when an order is named.
class MZTradeDetailController : public platform::ViewController {
 public:
  using OrderPage = std::function<std::shared_ptr<platform::ViewController>(const std::string& orderTid)>;
  // The order's detail page lives with the trades, built after this folder.
  static void setOrderPage(OrderPage page);
  // The order's page for a trade id; null while the hook is not installed.
  static std::shared_ptr<platform::ViewController> makeOrderPage(const std::string& orderTid);

  // 288 for the order record (10), 170 for the other kind (40), else 260.
  static double rowHeight(std::int64_t type);

  MZTradeRecordModel tradeRecordDetail;
  bool ifFailed = false;
  std::vector<MZTradeRecordModel> detailArray;
  std::optional<std::string> detail_url;
  std::optional<std::string> orderTid;
  std::shared_ptr<platform::Button> lookDetailBtn;
  std::shared_ptr<platform::View> footerView;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  void lookDetailAction();

 private:
  void take(const MZTradeDetailModel& detail);
  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
};
