/*
 * Joins a paged list binding to a table model, so that the records loaded through the one become
 * the rows of the other.
 */
#pragma once

#include <memory>

#include "finance/MZFinanceModels.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// The shop's withdrawals, ten a page, newest first; a row opens its detail.
class MZWithdrawalRecordsViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "WithDrawal";
  static constexpr const char* kIdentifier = "WithDrawal";
  static constexpr std::size_t kPageSize = 10;
  using List = MZListBinding<MZWithdrawInfoModel>;
  using Loader = List::Loader;

  void viewDidLoad() override;
  // Valid only after viewDidLoad(), which creates list_; before that the pointer is null and this
  // call dereferences it.
  const std::shared_ptr<Loader>& loader() const { return list_->loader(); }
  std::shared_ptr<platform::TableView> tableView;

 private:
  void reloadRows(const std::vector<MZWithdrawInfoModel>& records);
  std::shared_ptr<List> list_;
  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
};
