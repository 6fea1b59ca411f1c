/*
 * Shows the shop's administrators in a table and opens the detail and add screens from it. The
 * view model is both delegate and data source of the table; it hands rows and taps back through
 * blocks that viewDidLoad installs, which lead to fillCell and openDetail. Loading the list and
 * refreshing the user's rights are separate requests, and the second decides whether the add
 * button appears. The pushed screens report their results through blocks that pass the change to
 * the view model, which holds the list.
 */
#include "account/screens/MZAdminListViewController.h"
#include "account/MZShopRights.h"

#include "account/MZKeyChainController.h"
#include "account/screens/MZAddAdminViewController.h"
#include "account/screens/MZAdminInfoCell.h"
#include "account/screens/MZAdminInfoViewController.h"
#include "account/screens/MZScreenMessages.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"

namespace {

// Gives null both when the registry cannot make the screen, which is logged, and when it makes one
// of another type, which is not. Callers must test the result before pushing it.
template <class Screen>
std::shared_ptr<Screen> instantiate(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!made) {
    platform::logError("staff: " + made.error().describe());
    return nullptr;
  }
  return std::dynamic_pointer_cast<Screen>(*made);
}

}  // namespace

std::shared_ptr<MZAdminListViewController> MZAdminListViewController::make() {
  auto screen = std::make_shared<MZAdminListViewController>();
  screen->viewModel = std::make_shared<MZAdminListViewModel>();
  return screen;
}

// Creates the table here because viewDidLoad already sets its footer, delegate and data source.
void MZAdminListViewController::loadView() {
  platform::ViewController::loadView();
  tableView = std::make_shared<platform::TableView>(view()->bounds());
  // The identifier has to be the one cellForRow dequeues with, or the table has no factory for the
  // row.
  tableView->registerCell(MZAdminListViewModel::kCellIdentifier,
                          [](const std::string& id) { return std::make_shared<MZAdminInfoCell>(id); });
  // Matches the fixed frames of MZAdminInfoCell: its avatar takes 7 + 46 and leaves 7 below.
  tableView->setRowHeight(60);
  view()->addSubview(tableView);
}

void MZAdminListViewController::viewDidLoad() {
  setTitle("店铺管理员");
  // make() supplies the model, but a screen constructed in another way arrives here without one.
  if (!viewModel) viewModel = std::make_shared<MZAdminListViewModel>();
  tableView->setTableFooterView(std::make_shared<platform::View>());
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(viewModel));
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(viewModel));

  auto self = std::static_pointer_cast<MZAdminListViewController>(shared_from_this());
  std::weak_ptr<MZAdminListViewController> weakSelf = self;
  // Kept in addBtn so that the rights callback below can put it in the navigation bar once the
  // answer is known.
  addBtn = MZBarButtonItem::initRightBarBtnWithSelector(
      [](platform::ViewController& screen) { static_cast<MZAdminListViewController&>(screen).addBtnAction(); }, "添加",
      std::nullopt, self);

  // The order matters: load does nothing until bind has created the list.
  viewModel->bind(self, tableView);
  viewModel->load();

  // When the refresh fails the button is taken away, not left to older rights. The error toast
  // appears even if the screen is gone, since it does not need it.
  MZShopRights::shared().updateAdminPermissionWithBlock(
      {[weakSelf](const platform::Result<void>& updated) {
         auto me = weakSelf.lock();
         if (!updated) {
           MZScreenMessages::showToast(updated.error().message);
           if (me) me->navigationItem().setRightBarButtonItem(nullptr);
           return;
         }
         if (!me) return;
         me->navigationItem().setRightBarButtonItem(MZShopRights::shared().canEditAdmin() ? me->addBtn : nullptr);
       },
       "admin permission of the staff list"});

  // The screen owns the view model, which owns these blocks, so they hold the screen weakly to
  // avoid a cycle.
  viewModel->setCellDataSourceBlock([weakSelf](const auto& cell, const auto& admin, platform::IndexPath) {
    if (auto me = weakSelf.lock()) me->fillCell(cell, admin);
  });
  viewModel->setTabelSelectRowBlock([weakSelf](platform::IndexPath, const auto& admin) {
    if (auto me = weakSelf.lock()) me->openDetail(admin);
  });
}

void MZAdminListViewController::fillCell(const std::shared_ptr<platform::TableViewCell>& tableCell,
                                         const MZAdminListViewModel::Admin& admin) {
  auto cell = std::dynamic_pointer_cast<MZAdminInfoCell>(tableCell);
  if (!cell || !admin) return;
  // An admin whose nickname equals the account gets one line instead of the same text twice. Both
  // branches set both labels, because a reused cell still carries the text of its former row.
  if (admin->nick_name == admin->account) {
    cell->nameLb->setText(admin->account);
    cell->accountLb->setText("");
  } else {
    cell->nameLb->setText(admin->nick_name);
    cell->accountLb->setText(admin->account);
  }
  cell->nameLb->setTextColor(platform::Color::rgb255(80, 80, 80));
  // Set for every row, 0 as well as 1, so that a reused cell does not keep the tag of a senior
  // admin.
  cell->tagImageView->setAlpha(admin->level == 1 ? 1 : 0);
  cell->avatarImageView->setImageWithURL(MZScreenMessages::thumbnailURL(admin->avatar), MZColorManager::imageForDefaultAvatar());
}

void MZAdminListViewController::openDetail(const MZAdminListViewModel::Admin& admin) {
  selectedAdmin = admin;
  auto detail = instantiate<MZAdminInfoViewController>(kStoryboard, MZAdminInfoViewController::kIdentifier);
  if (!detail) return;
  // Has to come before the push, as the detail screen reads the record once, when its view loads.
  detail->admin = admin;
  std::weak_ptr<MZAdminListViewController> weakSelf = std::static_pointer_cast<MZAdminListViewController>(shared_from_this());
  detail->setUpdateResultBlock([weakSelf](const MZAdminListViewModel::Admin& updated) {
    auto me = weakSelf.lock();
    if (!me) return;
    me->viewModel->updateAdmin(me->selectedAdmin, updated);
    me->selectedAdmin = updated;
  });
  detail->setDeleteBlock([weakSelf](const MZAdminListViewModel::Admin&) {
    auto me = weakSelf.lock();
    if (!me) return;
    me->viewModel->deleteAdmin(me->selectedAdmin);
    me->selectedAdmin = nullptr;
  });
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

// Opens the add screen; an admin it reports goes to the top of the list through addNewAdmin.
void MZAdminListViewController::addBtnAction() {
  auto add = instantiate<MZAddAdminViewController>(kStoryboard, MZAddAdminViewController::kIdentifier);
  if (!add) return;
  std::weak_ptr<MZAdminListViewController> weakSelf = std::static_pointer_cast<MZAdminListViewController>(shared_from_this());
  add->setAddResultBlock([weakSelf](const MZAdminListViewModel::Admin& admin) {
    auto me = weakSelf.lock();
    if (!me) return;
    me->viewModel->addNewAdmin(admin);
  });
  if (auto nav = navigationController()) nav->pushViewController(add, true);
}
