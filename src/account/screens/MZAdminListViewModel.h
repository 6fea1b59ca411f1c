#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MZAdminModel.h"
#include "platform/foundation/Result.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/MZListLoader.h"

// The staff list's rows and the table's answers, on the list skeleton (one unpaged page). Records
// are shared with the detail screen, so a change made there is the row's change; add, update and
// delete find a record by identity.
class MZAdminListViewModel : public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public std::enable_shared_from_this<MZAdminListViewModel> {
 public:
  using Admin = std::shared_ptr<MZAdminModel>;
  using CellBlock = std::function<void(const std::shared_ptr<platform::TableViewCell>&, const Admin&, platform::IndexPath)>;
  using EmptyBlock = std::function<void(bool empty)>;
  using SelectBlock = std::function<void(platform::IndexPath, const Admin&)>;
  // Loaded, or the error whose message is the text to show.
  using LoadBlock = std::function<void(const platform::Result<void>& loaded)>;

  static constexpr const char* kCellIdentifier = "AdminCell";

  using List = MZListLoader<Admin>;

  const std::vector<Admin>& adminList() const;

  void setCellDataSourceBlock(CellBlock block) { cellDataSourceBlock_ = std::move(block); }
  void setEmptyTableBlock(EmptyBlock block) { emptyTableBlock_ = std::move(block); }
  void setTabelSelectRowBlock(SelectBlock block) { tabelSelectRowBlock_ = std::move(block); }

  // Loads the shop's admins; on failure the list stays as it was.
  void getAdminListWithBlock(LoadBlock block);
  void addNewAdmin(const Admin& admin);
  void updateAdmin(const Admin& oldAdmin, const Admin& newAdmin);
  void deleteAdmin(const Admin& admin);

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(adminList().size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  const std::shared_ptr<List>& list();
  void answered(const std::optional<platform::Error>& failure);

  std::shared_ptr<List> list_;
  LoadBlock loading_;
  CellBlock cellDataSourceBlock_;
  EmptyBlock emptyTableBlock_;
  SelectBlock tabelSelectRowBlock_;
};
