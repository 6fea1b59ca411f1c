/*
 * Builds the shared table when the view loads and makes the screen its data source and delegate;
 * tableView is null until then, so a subclass overriding viewDidLoad calls this one before using
 * it.
 */
#include "marketing/screens/MZMarketBaseController.h"

void MZMarketBaseController::viewDidLoad() {
  firstSegSelected = true;
  isEnabled = true;
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  auto self = std::static_pointer_cast<MZMarketBaseController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
}
