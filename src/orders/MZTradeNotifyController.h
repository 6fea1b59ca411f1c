#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orders/MZTradeNotifyModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// The shop's trading settings: automatic closing, urging, and the two notices to the buyer. A notice
// switch changes the platform at once; when the platform does not confirm, the switch goes back to
// where it was, so the screen never shows a setting the platform does not hold.
class MZTradeNotifyController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "ShopManager";
  static constexpr const char* kSegue = "gotoTradeNotice";
  static constexpr long kPaySuccessTag = 1;
  static constexpr long kDeliverTag = 2;

  std::optional<MZTradeNotifyModel> tradeNotify;
  std::vector<std::string> footerDescArr;
  std::shared_ptr<platform::Label> autoCancelLB;
  std::shared_ptr<platform::Label> urgeLB;
  std::shared_ptr<platform::Switch> paySuccessSW;
  std::shared_ptr<platform::Switch> deliverSW;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  void loadTradeData();
  void switchValueChanged(platform::Switch& toggle);
  void alertWhenCustomerPermission();

 private:
  void show(const MZTradeNotifyModel& settings);
  void openAutoCancel();
  void openPressPay();
  void build();
  std::shared_ptr<PLSTableViewModel> model_;
};

// The minutes after which an unpaid trade is closed; the screen only sets them and turns closing on.
class MZAutoCancelController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "autocancel";
  static constexpr std::size_t kMinutesLength = 4;

  bool is_auto_cancel = false;
  std::string auto_cancel_minutes;
  std::function<void()> backReloadBlock;
  std::shared_ptr<platform::TextField> minuteTF;
  std::shared_ptr<platform::Label> footer;
  std::shared_ptr<platform::Button> saveBtn;

  void setIs_auto_cancel(bool on) { is_auto_cancel = on; }
  void setAuto_cancel_minutes(std::string minutes) { auto_cancel_minutes = std::move(minutes); }
  void setBackReloadBlock(std::function<void()> block) { backReloadBlock = std::move(block); }

  void viewDidLoad() override;
  void saveData();
  void backAction();
  void textFiledEditChanged(platform::TextField& field);
  bool isSameToOld() const;
};

// Whether and after how many minutes the buyer of an unpaid trade is urged to pay.
class MZPressPayController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "presspay";

  bool is_urge = false;
  std::string urge_minutes;
  std::function<void()> backReloadBlock;
  std::shared_ptr<platform::Switch> urgeSW;
  std::shared_ptr<platform::TextField> minuteTF;
  std::shared_ptr<platform::Label> footer;
  std::shared_ptr<platform::Button> saveBtn;

  void setIs_urge(bool on) { is_urge = on; }
  void setUrge_minutes(std::string minutes) { urge_minutes = std::move(minutes); }
  void setBackReloadBlock(std::function<void()> block) { backReloadBlock = std::move(block); }

  void viewDidLoad() override;
  void saveData();
  void backAction();
  void textFiledEditChanged(platform::TextField& field);
  void switchValueChanged(platform::Switch& toggle);
  bool isSameToOld() const;
};
