#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// The revenue hub. Least form: the balance (read from the finance back end) leading to the
// balance screen, and the rows to the withdrawal records and the payment trades.
class MZShopRevenueController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Overview";
  static constexpr const char* kIdentifier = "shopRevenue";

  void viewDidLoad() override;
  void loadBalance();

  std::shared_ptr<platform::Label> balanceLabel;
  std::shared_ptr<platform::TableView> tableView;

 private:
  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
};
