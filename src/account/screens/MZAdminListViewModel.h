#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MZAdminModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// The staff list's rows and the table's answers, bound to the screen's table as one unpaged list.
// Records are shared with the detail screen, so a change made there is the row's change; add,
// update and delete find a record by identity.
class MZAdminListViewModel : public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public std::enable_shared_from_this<MZAdminListViewModel> {
 public:
  using Admin = std::shared_ptr<MZAdminModel>;
  using CellBlock = std::function<void(const std::shared_ptr<platform::TableViewCell>&, const Admin&, platform::IndexPath)>;
  using SelectBlock = std::function<void(platform::IndexPath, const Admin&)>;

  static constexpr const char* kCellIdentifier = "AdminCell";

  using List = MZListBinding<Admin>;

  const std::vector<Admin>& adminList() const;

  void setCellDataSourceBlock(CellBlock block) { cellDataSourceBlock_ = std::move(block); }
  void setTabelSelectRowBlock(SelectBlock block) { tabelSelectRowBlock_ = std::move(block); }

  // Binds the shop's admins to `table` in `screen`: the HUD, the placeholder and the failure
  // toast. A failed load leaves the list as it was.
  void bind(const std::shared_ptr<platform::ViewController>& screen, const std::shared_ptr<platform::TableView>& table);
  void load();
  // Changes made on the staff screens; the rows and the placeholder follow.
  void addNewAdmin(const Admin& admin);
  void updateAdmin(const Admin& oldAdmin, const Admin& newAdmin);
  void deleteAdmin(const Admin& admin);

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(adminList().size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void setAdmins(std::vector<Admin> admins);

  std::shared_ptr<List> list_;
  CellBlock cellDataSourceBlock_;
  SelectBlock tabelSelectRowBlock_;
};
