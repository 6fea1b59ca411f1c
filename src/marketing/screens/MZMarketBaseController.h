#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The table screen the voucher list and the gift, peer-pay and wish screens stand on: a plain
// table filling the view, with the screen as its data source and delegate.
class MZMarketBaseController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
 public:
  void viewDidLoad() override;

  std::shared_ptr<platform::TableView> tableView;
  // Two-segment screens leave it set while their first segment shows.
  bool firstSegSelected = true;
  bool isEnabled = true;
};
