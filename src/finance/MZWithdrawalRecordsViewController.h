#pragma once

#include <memory>

#include "finance/MZFinanceModels.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListLoader.h"
#include "ui/PLSTableViewModel.h"

// The shop's withdrawals, ten a page, newest first; a row opens its detail.
class MZWithdrawalRecordsViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "WithDrawal";
  static constexpr const char* kIdentifier = "WithDrawal";
  static constexpr std::size_t kPageSize = 10;
  using Loader = MZListLoader<MZWithdrawInfoModel>;

  void viewDidLoad() override;
  const std::shared_ptr<Loader>& loader() const { return loader_; }
  std::shared_ptr<platform::TableView> tableView;

 private:
  void show(const std::optional<platform::Error>& failure);
  void reloadRows();
  std::shared_ptr<Loader> loader_;
  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
  MZListState shownState_ = MZListState::Loading;
};
