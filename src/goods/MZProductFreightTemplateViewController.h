#pragma once

#include <memory>
#include <string>

#include "goods/MZFreightModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// One freight template, read-only: its name, its use and each valuation rule.
class MZProductFreightTemplateViewController : public platform::ViewController {
 public:
  static constexpr double kRegionLineMultiple = 1.5;

  std::shared_ptr<MZFreightModel> freightModel;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSTableViewModel> tableViewModel;

  void viewDidLoad() override;
  void initDataSource();

  // The regions row: its height and the height of its label, for a screen of the given width.
  struct RegionLayout {
    double rowHeight;
    double labelHeight;
  };
  static RegionLayout regionLayout(const std::string& regions, double screenWidth);
  // The width of the amount and fee labels of the amount rows.
  static double amountWidth(double screenWidth);
};
