#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "customers/MZDistributorModels.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// A distribution seller's information: logo, shop name, first distribution and its purchases.
class MZDistributorGeneralController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Contacts";
  static constexpr const char* kIdentifier = "fxBasicInfo";
  static constexpr const char* kTitle = "分销商信息";

  std::int64_t sellerMzvId = 0;
  std::optional<MZDistributorInfoModel> infoModel;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::TableView> generalInfoTableView;

  void viewDidLoad() override;
  void initDataSource();

  // Seconds since 1970 as text to "yyyy-MM-dd HH:mm:ss" in Shanghai time; "暂无" when empty or not above 0.
  static std::string dateText(const std::string& seconds);
  // Cents to yuan with two decimals; "0" for 0.
  static std::string averageText(float cents);

 private:
  void load();
};

// The seller levels of the shop with a check mark on the seller's; a tap gives the seller that level.
class MZDistributorLevelController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Contacts";
  static constexpr const char* kIdentifier = "fxLevel";
  static constexpr const char* kTitle = "分销商等级";
  static constexpr const char* kCell = "levelCell";

  std::int64_t sellerMzvId = 0;
  // Called with the new level's name after a successful change.
  std::function<void(const std::string&)> selectionBlock;
  std::optional<MZDistributorLevelListModel> levelListModel;
  std::shared_ptr<platform::TableView> tableView;
  using List = MZListBinding<MZDistributorLevelModel>;

  void viewDidLoad() override;
  long numberOfRows(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44.0; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void showLevels(const std::vector<MZDistributorLevelModel>& levels);

  std::vector<MZDistributorLevelModel> items_;
  std::shared_ptr<List> list_;
};
