#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/MZUserModel.h"
#include "customers/MZContactModels.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// One held voucher as a coloured ticket; greyed when used, expired or invalid.
class MZContactVoucherCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "voucherItemCell";
  explicit MZContactVoucherCell(const std::string& reuse);
  void setViewsByVoucher(const MZContactUmpModel& voucher);

  std::optional<MZContactUmpModel> theVoucher;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<platform::ImageView> timeinfoImageView;
  std::shared_ptr<platform::ImageView> sepLineImageView;
  std::shared_ptr<platform::Label> titleLabel, priceLabel, permisionLabel, dateNameLabel, startDateLabel, endDateLabel, stateLabel;
};

// One use of a voucher: its name, when and how much.
class MZContactOrderCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "OrderCell";
  explicit MZContactOrderCell(const std::string& reuse);
  void setViewsByOrder(const MZContactUmpUselogModel& use);
  std::shared_ptr<platform::Label> nameLabel, dateLabel, priceLabel;
};

// The vouchers one customer holds, 20 a page with their total; sends more and opens the use log.
class MZContactVoucherController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Contacts";
  static constexpr const char* kIdentifier = "contactVoucher";
  static constexpr std::int32_t kPageSize = 20;
  using List = MZListBinding<MZContactUmpModel>;
  // The voucher list that sends a voucher to this customer's chat (a library built after this one).
  using SendMoreScreen = std::function<std::shared_ptr<platform::ViewController>(const MZUserModel& user, const std::string& register_type,
                                                                                const std::string& uid)>;
  static void setSendMoreScreen(SendMoreScreen make);

  std::string fans_name;
  MZUserModel user;
  std::string uid;
  std::string register_type;
  std::int32_t totalCount = 0;

  std::shared_ptr<platform::TableView> voucherLstTableView;
  std::shared_ptr<platform::View> bottomView;
  std::shared_ptr<platform::Label> quantityLabel;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<List> list;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void shareVouchersAction();
  void viewHistoryRecords();
  const std::vector<MZContactUmpModel>& voucherList() const;

 private:
  void showVouchers(const std::vector<MZContactUmpModel>& vouchers);
  void buildTable();
  bool firstAnswered_ = false;
};

// A customer's voucher uses, 20 a page; a use paid in a trade opens that trade.
class MZVoucherRecordController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Contacts";
  static constexpr const char* kIdentifier = "voucherRecords";
  static constexpr const char* kTitle = "使用记录";
  static constexpr std::int32_t kPageSize = 20;
  using List = MZListBinding<MZContactUmpUselogModel>;
  // The trade detail page of a trade number (a library built after this one).
  using TradePage = std::function<std::shared_ptr<platform::ViewController>(const std::string& tid)>;
  static void setTradePage(TradePage make);

  std::int32_t fans_id = 0;
  std::int32_t buyer_id = 0;
  std::shared_ptr<platform::TableView> usedLogTableView;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<List> list;

  void viewDidLoad() override;
  const std::vector<MZContactUmpUselogModel>& usedLogList() const;

 private:
  void showUses(const std::vector<MZContactUmpUselogModel>& uses);
};
