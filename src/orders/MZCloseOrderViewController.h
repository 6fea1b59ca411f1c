#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orders/MZOrderModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextRun.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// Picks one of the platform's close reasons; the stored list shows first, the server's replaces it.
class MZChooseCloseReasonViewController : public platform::ViewController {
 public:
  using DidSelectBlock = std::function<void(const MZCloseReasonModel&)>;

  static std::shared_ptr<MZChooseCloseReasonViewController> initWithCloseReasonModel(
      std::optional<MZCloseReasonModel> chosen, DidSelectBlock didSelect);

  std::vector<MZCloseReasonModel> dataSource;
  std::int64_t checkedRow = -1;
  std::optional<MZCloseReasonModel> closeReasonModel;
  DidSelectBlock didSelectBlock;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  void selectRow(long row);

 private:
  void showReasons(std::vector<MZCloseReasonModel> reasons);
  void build();
  std::shared_ptr<PLSTableViewModel> model_;
};

// Closes a trade with a chosen reason after showing a short summary of it.
class MZCloseOrderViewController : public platform::ViewController {
 public:
  static constexpr std::size_t kShownGoods = 2;

  static std::shared_ptr<MZCloseOrderViewController> initWithOrderData(const MZOrderModel& trade);

  std::shared_ptr<platform::TableView> tableView;
  std::optional<MZCloseReasonModel> closeReasonModel;
  MZOrderModel orderModel;
  std::shared_ptr<platform::View> sureCloseOrderToolbar;
  std::shared_ptr<MZChooseCloseReasonViewController> chooseCloseReasonVC;
  std::shared_ptr<PLSTableViewModel> viewModel;
  // Runs when the buyer's name is tapped; the opener decides what the name opens.
  std::function<void()> buyerTapped;

  void viewDidLoad() override;
  void initDataSource();
  void sureCloseOrderBtnClicked();
  void dismissVC();

  // "共3件，合计：¥110.00 (含运费 ¥8.00)", or "(免运费)" for a freight of 0; the amount bold and
  // the freight part grey.
  static platform::AttributedText totalRuns(std::int32_t count, const std::string& price, const std::string& freight);
  // The same as plain text.
  static std::string totalText(std::int32_t count, const std::string& price, const std::string& freight);
};
