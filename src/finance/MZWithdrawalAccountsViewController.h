/*
 * Declares the screen that lists withdrawal accounts and the cell that draws one of them. The
 * screen holds its own copy of the accounts, assigned by the withdrawal form before it pushes the
 * screen, so later changes to the form's list do not reach it. A cell carries its account together
 * with a callback that takes an account.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "finance/MZFinanceModels.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// A withdrawal account's row: the default mark, bank and last four digits, kind badge, holder.
class MZWithdrawAccountCell : public platform::TableViewCell {
 public:
  // The constructor hands this same string to the base class, so a lookup of reusable cells has to
  // use it too.
  static constexpr const char* kReuseIdentifier = "WithdrawAccountCell";
  static std::shared_ptr<MZWithdrawAccountCell> make();
  MZWithdrawAccountCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {}

  void setAccountModel(const MZWithdrawAccountModel& account);
  void setChoosed(bool choosed);
  bool choosed() const { return choosed_; }
  void showDetail();

  // Optional because a cell is made without an account.
  std::optional<MZWithdrawAccountModel> accountModel;
  std::function<void(const MZWithdrawAccountModel&)> detailBlock;
  std::shared_ptr<platform::ImageView> selectionIconView, typeLabelBgImage;
  std::shared_ptr<platform::Label> bankLabel, typeLabel, nameLabel, detailLabel;

 private:
  // Private, so that code outside the class changes the mark through setChoosed.
  bool choosed_ = false;
};

// "更换提现账户": the accounts it is given, the default marked; a tap makes an account the default
// and returns, a swipe deletes, the detail text edits.
class MZWithdrawalAccountsViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "WithdrawalAccounts";
  static constexpr const char* kIdentifier = "WithdrawalAccounts";
  static std::shared_ptr<MZWithdrawalAccountsViewController> make();

  // Must be filled before the screen is pushed, as the withdrawal form does.
  std::vector<MZWithdrawAccountModel> accounts;
  // -1 matches no row, so it means that none is selected yet.
  long selectedModelIndex = -1;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::View> footerLabelView, footerButtonView;

  void viewDidLoad() override;
  void refreshWithAccounts(std::vector<MZWithdrawAccountModel> list);
  void showAccountDetail(const MZWithdrawAccountModel& account);
  void addNewAccount();
  void selectAccountAtRow(long row);
  void deleteAccountAtRow(long row);
  void disableUI(bool disabled);

 private:
  void findSelectedAccount();
  void refreshFooterView();
  void initDataSource();
  std::shared_ptr<PLSTableViewModel> viewModel_ = std::make_shared<PLSTableViewModel>();
};
