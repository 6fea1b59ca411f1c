#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "customers/MZCustomerIntegralModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"
#include "ui/MZListBinding.h"

// The shop's point rules in the server's order, each with the points it gives. A tap opens the rule
// in the form; the form's delete takes the row out at once, its save reloads the list. Customer
// service (admin level 0) cannot add rules.
class MZIntegralController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "CustomerIntegral";
  static constexpr const char* kIdentifier = "integral";
  static constexpr const char* kCellIdentifier = "pointsCell";
  static constexpr const char* kTitle = "积分管理";

  using Rule = std::shared_ptr<MZCustomerIntegralModel>;
  using List = MZListBinding<Rule>;

  // The list and the form, under the storyboard "CustomerIntegral".
  static void registerScreens();

  std::shared_ptr<platform::TableView> tableView;
  // Pulled, the list is asked again; it ends when the answer is in.
  std::shared_ptr<ArrayDataSource<Rule>> dataSource;

  void viewDidLoad() override;
  void loadRules();
  void createRule();
  // The binding of the list, for what it knows (its state, its last page).
  const std::shared_ptr<List>& list() const { return list_; }
  const std::vector<Rule>& rows() const { return dataSource->getListItems(); }

  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 60; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void showRows(const std::vector<Rule>& rules);
  void openForm(const Rule& rule);
  void removeRow(const Rule& rule);

  std::shared_ptr<List> list_;
};
