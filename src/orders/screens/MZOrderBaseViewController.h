#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orders/MZOrderModel.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextRun.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// The table model of the trade lists: a block-driven model that also reports scrolling.
class MZOrderTableViewModel : public PLSTableViewModel {
 public:
  std::function<void(platform::ScrollView&)> scrollDidScrollBlock;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override {
    if (scrollDidScrollBlock) scrollDidScrollBlock(scrollView);
  }
};

// The base of the screens that list trades: one table section per trade (head, at most two goods,
// totals, the server-defined buttons), pull to refresh and the empty placeholder. Loading and
// paging belong to the subclasses; the base shows what is in `orderlistArray`.
class MZOrderBaseViewController : public platform::ViewController {
 public:
  static constexpr double kHeadHeight = 50;
  static constexpr double kGoodsHeight = 56;
  static constexpr double kTotalsHeight = 35;
  static constexpr double kActionsHeight = 35;
  static constexpr std::size_t kShownGoods = 2;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<MZOrderTableViewModel> tableViewModel;
  // The listed trades themselves: the trade screens opened from a row get the same record, so a
  // change they make (the memo) shows in the row when it redraws.
  std::vector<std::shared_ptr<MZOrderModel>> orderlistArray;
  bool isFirstLoad = false;
  std::shared_ptr<platform::RefreshControl> refreshControl;

  void viewDidLoad() override;
  void initRefresh();
  // Pull to refresh: each list reloads its first page.
  virtual void refreshAction() = 0;
  std::vector<std::shared_ptr<PLSTableViewSectionModel>> getSectionViewModelsWithData(
      const std::vector<std::shared_ptr<MZOrderModel>>& trades);
  // Each trade of a page as a record of its own.
  static std::vector<std::shared_ptr<MZOrderModel>> shared(std::vector<MZOrderModel> trades);
  void reloadTableview();
  void checkEmpty();

  // "共3件,合计：¥59.80 (含运费¥8.00)", the amount bold and the freight part grey.
  static platform::AttributedText totalsText(const MZOrderModel& trade);
  // The refunds when there are any, else how the buyer pays.
  static std::string payText(const MZOrderModel& trade);

 protected:
  void openDetail(const std::shared_ptr<MZOrderModel>& trade);
  void buttonTapped(const std::shared_ptr<MZOrderModel>& trade, long index);
};
