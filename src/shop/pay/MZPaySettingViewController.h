#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "finance/MZFinanceModels.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The buyer payment methods of the shop (WeChat Pay, UnionPay, cash on delivery), one switch per
// tap, and the mode in which the shop takes WeChat Pay. The last switches read are kept with the
// shop they belong to and shown first when that shop opens the screen again.
class MZPaySettingViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "ShopManager";
  static constexpr const char* kIdentifier = "paySetting";
  static constexpr const char* kStateKey = "all";
  static constexpr const char* kShopField = "team_id";
  static constexpr const char* kOnImage = "icon_choose";
  static constexpr const char* kOffImage = "icon_unchoose";
  static constexpr long kSwitchTag = 100;

  static void registerScreens();

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Label> wxPayLb;
  std::shared_ptr<platform::Label> wxPayDescLB;
  std::optional<MZPayTypeModel> payTypeModel;
  bool isInRequest = false;
  // This shop's switches were read from the platform while this screen is open; only then does a
  // tap know which state it turns a switch to.
  bool switchesRead = false;

  void viewDidLoad() override;
  void resetWithdrawalState();
  void setPaySettingState(const MZPayTypeModel& model);
  void paySettingHelp();

  // The stored copy of the switches when it is the current shop's; nothing otherwise.
  static std::optional<MZPayTypeModel> storedSwitches();
  static void storeSwitches(const MZPayTypeModel& model);

  long numberOfRows(platform::TableView&, long) override { return 3; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 86; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

 private:
  std::array<std::shared_ptr<platform::TableViewCell>, 3> cells_;
};
