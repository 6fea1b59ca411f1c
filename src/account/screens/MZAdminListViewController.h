#pragma once

#include <memory>

#include "account/screens/MZAdminListViewModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The shop's staff, one row per admin; the door to an admin's detail and, for senior admins, to
// adding one.
class MZAdminListViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "ShopManager";
  static constexpr const char* kIdentifier = "adminList";
  static constexpr const char* kSegueFromShopManager = "gotoAdminList";

  // The scene makes its model with the screen.
  static std::shared_ptr<MZAdminListViewController> make();

  void loadView() override;
  void viewDidLoad() override;
  void addBtnAction();

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<MZAdminListViewModel> viewModel;
  std::shared_ptr<platform::BarButtonItem> addBtn;
  MZAdminListViewModel::Admin selectedAdmin;

 private:
  void fillCell(const std::shared_ptr<platform::TableViewCell>& cell, const MZAdminListViewModel::Admin& admin);
  void openDetail(const MZAdminListViewModel::Admin& admin);
};
