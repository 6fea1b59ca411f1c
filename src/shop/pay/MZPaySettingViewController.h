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
// tap, and the mode in which the shop takes WeChat Pay. The shop's last known switches
// (MZWithdrawalState) show first when the screen opens.
class MZPaySettingViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "ShopManager";
  static constexpr const char* kIdentifier = "paySetting";
  // The gateway's name for the switches' group.
  static constexpr const char* kStateKey = "all";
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

  long numberOfRows(platform::TableView&, long) override { return 3; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 86; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

 private:
  std::array<std::shared_ptr<platform::TableViewCell>, 3> cells_;
};
