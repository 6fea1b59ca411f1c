#pragma once

#include <memory>

#include "finance/MZFinanceModels.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListLoader.h"
#include "ui/PLSTableViewModel.h"

// The shop account's statement: every movement in the server's order, ten a page; a row opens
// its detail.
class MZIncomeViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "WithDrawal";
  static constexpr const char* kIdentifier = "incomeDetail";
  static constexpr std::size_t kPageSize = 10;
  using Loader = MZListLoader<MZPaymentInfoModel>;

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

// One movement of the statement.
class MZPaymentInfoViewController : public platform::ViewController {
 public:
  static platform::Color incomeColor(const MZPaymentInfoModel& info);

  void viewDidLoad() override;
  void lookDetailAction();

  MZPaymentInfoModel paymentInfo;
  std::shared_ptr<platform::Label> idLb, timeLb, kindLb, otherLb, orderIdLb, incomeLb, balanceLb, payTypeLabel, incomeTypeLB;
  std::shared_ptr<platform::Button> lookDetailBtn;
};
