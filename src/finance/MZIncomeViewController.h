/*
 * Declares the statement list, which pages through the account's movements, and the detail screen
 * it pushes for a tapped row. The list gets its rows through a list binding and a table model; the
 * detail works from the record it was given.
 */
#pragma once

#include <memory>

#include "finance/MZFinanceModels.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// The shop account's statement: every movement in the server's order, ten a page; a row opens
// its detail.
class MZIncomeViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "WithDrawal";
  static constexpr const char* kIdentifier = "incomeDetail";
  // Serves both as the size asked for and as the measure of a full first page.
  static constexpr std::size_t kPageSize = 10;
  using List = MZListBinding<MZPaymentInfoModel>;
  using Loader = List::Loader;

  void viewDidLoad() override;
  // The binding is made in viewDidLoad, so this must not be called earlier.
  const std::shared_ptr<Loader>& loader() const { return list_->loader(); }
  std::shared_ptr<platform::TableView> tableView;

 private:
  void reloadRows(const std::vector<MZPaymentInfoModel>& records);
  std::shared_ptr<List> list_;
  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
};

// One movement of the statement.
class MZPaymentInfoViewController : public platform::ViewController {
 public:
  static platform::Color incomeColor(const MZPaymentInfoModel& info);

  void viewDidLoad() override;
  void lookDetailAction();

  // Set this before the view loads: viewDidLoad copies it into the labels once, and later changes
  // do not show.
  MZPaymentInfoModel paymentInfo;
  std::shared_ptr<platform::Label> idLb, timeLb, kindLb, otherLb, orderIdLb, incomeLb, balanceLb, payTypeLabel, incomeTypeLB;
  std::shared_ptr<platform::Button> lookDetailBtn;
};
