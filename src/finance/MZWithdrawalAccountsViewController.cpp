/*
 * Shows the withdrawal accounts as table rows and lets the user pick the default, delete one, or
 * open the editor to add or change one. The accounts vector is the source for everything on
 * screen: refreshWithAccounts stores a list, derives the selected index and the footer from it,
 * rebuilds the row models and reloads the table. Row closures hold an index rather than an
 * account, so the models have to be rebuilt whenever the vector changes. Deletions and the editor
 * deliver a complete new list through that path, while choosing a default edits two flags in place
 * once the service confirms.
 */
#include "finance/MZWithdrawalAccountsViewController.h"

#include "finance/MZFinanceTable.h"
#include "finance/MZWithdrawVarloService.h"
#include "finance/MZWithdrawalAccountUpdateController.h"
#include "finance/MZWithdrawalTexts.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {
using platform::Color;
}

// Builds the cell in code with fixed frames. The mark starts hidden and the texts empty until
// setAccountModel fills them, so a cell returned without a model shows just the edit label.
std::shared_ptr<MZWithdrawAccountCell> MZWithdrawAccountCell::make() {
  auto cell = std::make_shared<MZWithdrawAccountCell>();
  cell->selectionIconView = std::make_shared<platform::ImageView>(platform::Rect(15, 22, 16, 16));
  cell->selectionIconView->setBackgroundColor(MZFinanceTable::kRed);
  cell->selectionIconView->setHidden(true);
  cell->bankLabel = std::make_shared<platform::Label>(platform::Rect(40, 8, 160, 22));
  cell->typeLabelBgImage = std::make_shared<platform::ImageView>(platform::Rect(205, 10, 36, 18));
  cell->typeLabelBgImage->layer().setCornerRadius(3);
  // Clipping makes the coloured image follow the rounded corners.
  cell->typeLabelBgImage->setClipsToBounds(true);
  cell->typeLabel = std::make_shared<platform::Label>(platform::Rect(205, 10, 36, 18));
  cell->typeLabel->setTextColor(Color::white(1));
  cell->nameLabel = std::make_shared<platform::Label>(platform::Rect(40, 34, 160, 20));
  cell->detailLabel = std::make_shared<platform::Label>(platform::Rect(250, 20, 60, 20));
  cell->detailLabel->setText("编辑");
  // The tap recognizer sits on this label, so the label itself has to accept touches.
  cell->detailLabel->setUserInteractionEnabled(true);
  // The cell owns the label, the label its recognizer and the recognizer this closure; a strong
  // capture would close that ring and the cell would never be freed.
  std::weak_ptr<MZWithdrawAccountCell> weak = cell;
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->showDetail();
  });
  cell->detailLabel->addGestureRecognizer(tap);
  // The order matters for the badge: its image and its text share one frame, and the text is added
  // later so that it lies on top.
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{cell->selectionIconView, cell->bankLabel, cell->typeLabelBgImage,
                                                                    cell->typeLabel, cell->nameLabel, cell->detailLabel}) {
    cell->contentView()->addSubview(v);
  }
  return cell;
}

// Does nothing when the same account is set again, which also means a mark changed through
// setChoosed in between is not reset. A missing bank name leaves only the bracketed part of the
// title, and a missing holder name gives an empty line.
void MZWithdrawAccountCell::setAccountModel(const MZWithdrawAccountModel& account) {
  if (accountModel && *accountModel == account) return;
  accountModel = account;
  bankLabel->setText(account.bank_name.value_or("") + "(" + MZWithdrawalTexts::lastFour(account.account_no.value_or("")) + ")");
  nameLabel->setText(account.account_name.value_or(""));
  setChoosed(account.is_default);
  const bool company = account.isCompanyAccount();
  typeLabel->setText(company ? "公司" : "个人");
  typeLabelBgImage->setImage(platform::Image::withColor(company ? Color::rgb255(27, 149, 229) : Color::rgb255(255, 119, 71)));
}

void MZWithdrawAccountCell::setChoosed(bool choosed) {
  choosed_ = choosed;
  selectionIconView->setHidden(!choosed);
  // The red mark says which account is the default, to a reader as to the eye.
  selectionIconView->setAccessibilitySelected(choosed);
}

// Passes on the account stored in the cell; a tap is ignored until both a model and a detailBlock
// have been set.
void MZWithdrawAccountCell::showDetail() {
  if (detailBlock && accountModel) detailBlock(*accountModel);
}

// Prefers the screen registered under the two constants. If nothing is registered, or what comes
// back is of another type, a plainly constructed controller is used, so the result is never null.
std::shared_ptr<MZWithdrawalAccountsViewController> MZWithdrawalAccountsViewController::make() {
  if (auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier)) {
    if (auto screen = std::dynamic_pointer_cast<MZWithdrawalAccountsViewController>(*made)) return screen;
  }
  return std::make_shared<MZWithdrawalAccountsViewController>();
}

// Creates the table and both footers before the first refresh, because refreshWithAccounts uses
// all three. The controller must already be owned by a shared_ptr, since shared_from_this is
// called here.
void MZWithdrawalAccountsViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("更换提现账户");
  MZFinanceTable::emptyBackTitle(*this);
  tableView = MZFinanceTable::make(*this);
  tableView->setDataSource(viewModel_);
  tableView->setDelegate(viewModel_);
  const double width = view()->bounds().size.width;
  footerLabelView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 44));
  auto full = std::make_shared<platform::Label>(platform::Rect(15, 12, width - 30, 20));
  full->setText("最多可添加5个提现账户");
  footerLabelView->addSubview(full);
  footerButtonView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 74));
  auto add = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 15, width - 30, 44));
  // refreshFooterView finds the button again by this tag, so the two numbers must stay equal.
  add->setTag(1);
  add->setTitle("添加提现账户");
  std::weak_ptr<MZWithdrawalAccountsViewController> weak =
      std::static_pointer_cast<MZWithdrawalAccountsViewController>(shared_from_this());
  add->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->addNewAccount();
  });
  footerButtonView->addSubview(add);
  // The parameter is taken by value, so the member is copied before it is moved back into itself
  // and a list assigned before loading survives.
  refreshWithAccounts(accounts);
}

// Needs the view loaded, as the footer and reload steps use the table. The row models are rebuilt
// before the reload so that the table asks for rows of the new list.
void MZWithdrawalAccountsViewController::refreshWithAccounts(std::vector<MZWithdrawAccountModel> list) {
  accounts = std::move(list);
  findSelectedAccount();
  refreshFooterView();
  initDataSource();
  tableView->reloadData();
}

// The first account flagged as default wins: flags false, true, true give index 1. Without a
// default the index stays -1, which matches no row, so any row can then be chosen.
void MZWithdrawalAccountsViewController::findSelectedAccount() {
  selectedModelIndex = -1;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (accounts[i].is_default) {
      selectedModelIndex = static_cast<long>(i);
      break;
    }
  }
}

void MZWithdrawalAccountsViewController::refreshFooterView() {
  // Four accounts still get the add button; the fifth swaps it for the label stating the limit of
  // five.
  if (accounts.size() > 4) {
    tableView->setTableFooterView(footerLabelView);
    return;
  }
  if (auto button = std::dynamic_pointer_cast<platform::Button>(footerButtonView->viewWithTag(1))) {
    button->layer().setCornerRadius(4);
    button->setClipsToBounds(true);
    button->setBackgroundImage(MZColorManager::imageWithColor(MZFinanceTable::kRed));
  }
  tableView->setTableFooterView(footerButtonView);
}

// Makes one row model per account in vector order, so row numbers and vector indexes agree. The
// closures capture the controller weakly because it owns the view model that stores them.
void MZWithdrawalAccountsViewController::initDataSource() {
  auto section = PLSTableViewSectionModel::make(15, 18);
  section->headerView = std::make_shared<platform::View>(platform::Rect(0, 0, 1, 1));
  section->footerView = section->headerView;
  std::weak_ptr<MZWithdrawalAccountsViewController> weak =
      std::static_pointer_cast<MZWithdrawalAccountsViewController>(shared_from_this());
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const long row = static_cast<long>(i);
    auto model = PLSTableViewCellModel::make(60);
    model->canEdit = true;
    model->deleteConfirmationButtonTitle = "删除";
    // Creates a new cell on each call. The bounds check covers a row model that outlives a shorter
    // list: with three accounts left, row 3 yields a blank cell instead of reading past the end.
    model->renderBlock = [weak, row](platform::IndexPath, platform::TableView&) -> std::shared_ptr<platform::TableViewCell> {
      auto self = weak.lock();
      auto cell = MZWithdrawAccountCell::make();
      if (!self || row >= static_cast<long>(self->accounts.size())) return cell;
      cell->setAccountModel(self->accounts[static_cast<std::size_t>(row)]);
      // The cell keeps this block, so it too captures the controller weakly.
      cell->detailBlock = [weak](const MZWithdrawAccountModel& account) {
        if (auto self = weak.lock()) self->showAccountDetail(account);
      };
      return cell;
    };
    model->selectionBlock = [weak, row](platform::IndexPath indexPath, platform::TableView& table) {
      // Clears the highlight first, since selectAccountAtRow may return without doing anything.
      table.deselectRow(indexPath, true);
      if (auto self = weak.lock()) self->selectAccountAtRow(row);
    };
    model->commitEditBlock = [weak, row](platform::IndexPath, platform::TableView&, platform::CellEditingStyle style) {
      if (style != platform::CellEditingStyle::Delete) return;
      if (auto self = weak.lock()) self->deleteAccountAtRow(row);
    };
    section->cellModelArray.push_back(model);
  }
  // Replaces the whole section array, dropping closures with old row numbers.
  viewModel_->sectionModelArray = {section};
}

// Opens the editor on the given account. The callback is attached before the push, and a list it
// delivers goes through the full refresh, so the mark and footer follow too.
void MZWithdrawalAccountsViewController::showAccountDetail(const MZWithdrawAccountModel& account) {
  auto editor = MZWithdrawalAccountUpdateController::initWithUpdateAccount(account);
  std::weak_ptr<MZWithdrawalAccountsViewController> weak =
      std::static_pointer_cast<MZWithdrawalAccountsViewController>(shared_from_this());
  editor->setUploadlistBlock([weak](const std::vector<MZWithdrawAccountModel>& list) {
    if (auto self = weak.lock()) self->refreshWithAccounts(list);
  });
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

// Same hand-over as showAccountDetail, but with an editor that starts without an account.
void MZWithdrawalAccountsViewController::addNewAccount() {
  auto editor = MZWithdrawalAccountUpdateController::initWithCreateAccount();
  std::weak_ptr<MZWithdrawalAccountsViewController> weak =
      std::static_pointer_cast<MZWithdrawalAccountsViewController>(shared_from_this());
  editor->setUploadlistBlock([weak](const std::vector<MZWithdrawAccountModel>& list) {
    if (auto self = weak.lock()) self->refreshWithAccounts(list);
  });
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

// Blocks touches on the table alone, which keeps a second row from being chosen or deleted while a
// request is running.
void MZWithdrawalAccountsViewController::disableUI(bool disabled) { tableView->setUserInteractionEnabled(!disabled); }

// Tapping the current default sends no request. The local flags change only after the service
// reports success: with row 0 selected and row 2 tapped, flag 0 is cleared, flag 2 is set and the
// index becomes 2. An error or a refusal shows a message and leaves the user on this screen.
void MZWithdrawalAccountsViewController::selectAccountAtRow(long row) {
  if (row == selectedModelIndex || row < 0 || row >= static_cast<long>(accounts.size())) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  disableUI(true);
  std::weak_ptr<MZWithdrawalAccountsViewController> weak =
      std::static_pointer_cast<MZWithdrawalAccountsViewController>(shared_from_this());
  MZWithdrawVarloService::setDefaultWithdrawalAccount(
      accounts[static_cast<std::size_t>(row)], {[weak, row](platform::Result<bool> success) {
                                                  // Dismissed before the weak check, so the loading
                                                  // view goes away even if the screen has already been
                                                  // released.
                                                  MZViewControllerLoader::dismiss();
                                                  auto self = weak.lock();
                                                  if (!self) return;
                                                  self->disableUI(false);
                                                  if (!success) return MZErrorToast::show(success.error());
                                                  // A reply that did not set the default changes nothing.
                                                  if (!*success) return MZNotificationManager::showNotificationwith("设置失败");
                                                  // The index is -1 when no account was the default,
                                                  // and then there is no old flag to clear.
                                                  if (self->selectedModelIndex >= 0) {
                                                    self->accounts[static_cast<std::size_t>(self->selectedModelIndex)].is_default = false;
                                                  }
                                                  self->accounts[static_cast<std::size_t>(row)].is_default = true;
                                                  self->selectedModelIndex = row;
                                                  self->initDataSource();
                                                  self->tableView->reloadData();
                                                  // Leaves the screen only on success.
                                                  if (auto nav = self->navigationController()) nav->popViewController(true);
                                                },
                                                "default account"});
}

void MZWithdrawalAccountsViewController::deleteAccountAtRow(long row) {
  if (row < 0 || row >= static_cast<long>(accounts.size())) return;
  // Copied, because the alert is answered later and the request must concern the account the user
  // was asked about, whatever the list holds by then.
  const auto account = accounts[static_cast<std::size_t>(row)];
  std::weak_ptr<MZWithdrawalAccountsViewController> weak =
      std::static_pointer_cast<MZWithdrawalAccountsViewController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", "确认删除该体现账户？", "取消", {"确定"}, [weak, account](const auto&, long index) {
    auto self = weak.lock();
    if (!self) return;
    // Index 0 is the confirm button; any other answer closes the row's editing state and sends
    // nothing.
    if (index != 0) {
      self->tableView->setEditing(false, true);
      return;
    }
    MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    self->disableUI(true);
    MZWithdrawVarloService::deleteWithdrawalAccount(
        account, {[weak](platform::Result<MZWithdrawVarloService::AccountsChange> change) {
                    MZViewControllerLoader::dismiss();
                    auto self = weak.lock();
                    if (!self) return;
                    self->disableUI(false);
                    if (!change) return MZErrorToast::show(change.error());
                    if (!change->success) return MZNotificationManager::showNotificationwith("删除失败");
                    // Takes the list from the reply instead of erasing the row locally, so a
                    // default that moved to another account is picked up and the add button
                    // returns once fewer than five remain.
                    self->refreshWithAccounts(change->accounts);
                  },
                  "account delete"});
  });
}
