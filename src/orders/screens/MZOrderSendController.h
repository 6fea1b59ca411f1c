#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orders/MZLogisticsItem.h"
#include "orders/MZOrderModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// Sends the goods of one trade: all or some of its items, by express with a company and a number
// (typed or scanned) or without logistics. Items are told apart by `oid`: one goods item may be
// ordered twice in different SKUs, and each is sent on its own.
class MZOrderSendController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "OrderSend";
  static constexpr const char* kIdentifier = "sendGoods";
  static constexpr const char* kSelectedLogisticsKey = "kSelectedLogistics";
  static constexpr std::int64_t kNoReturnAddress = 50121;
  static constexpr long kExpress = 0;
  static constexpr long kNoLogistics = 1;

  // The user-defaults key of the shop's remembered company.
  static std::string selectedLogisticsKey(std::int64_t teamId);
  static void registerScreens();

  std::string order_tid;
  std::optional<MZOrderModel> orderModel;
  std::vector<MZOrderProductModel> selectedProductArray;
  std::optional<MZLogisticsItem> selectedLogistics;
  std::shared_ptr<platform::SegmentedControl> segement;
  std::shared_ptr<platform::TextField> oddNumberTF;
  double recieveAddressLBHeight = 0;
  double keyboardOffset = 0;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Button> sendButton;

  void setOrder_tid(std::string tid) { order_tid = std::move(tid); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void sendGoodsAction();
  void doScan();
  void segmentValueChanged();
  void chooseAllTapped();
  // A tap on the row of a not yet delivered item.
  void itemTapped(const MZOrderProductModel& item);
  void initDataSource();

  // Item rules on the trade's items.
  std::vector<MZOrderProductModel> notSentProducts() const;
  std::vector<MZOrderProductModel> allowSentProducts() const;
  bool allChecked() const;
  bool isProductChecked(const MZOrderProductModel& item) const;
  long deliveryKind() const;

 private:
  void loadTrade();
  void checkCell(const MZOrderProductModel& item);
  void chooseCompany();
  void send(const std::string& company, const std::string& number, bool remember);
  void pGoToSetReturnAddressWithError(const platform::Error& error);
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide(const platform::Notification& note);
  platform::ObserverToken keyboardShow_;
  platform::ObserverToken keyboardHide_;
  std::shared_ptr<platform::View> numberRow_;
};
