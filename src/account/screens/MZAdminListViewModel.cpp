#include "account/screens/MZAdminListViewModel.h"

#include <algorithm>

#include "account/MZAdminService.h"
#include "account/screens/MZScreenMessages.h"

void MZAdminListViewModel::getAdminListWithBlock(LoadBlock block) {
  // The screen and its model may go before the reply; there is then nobody to tell.
  std::weak_ptr<MZAdminListViewModel> weakSelf = weak_from_this();
  MZAdminService::getAdminListWithBlock(
      {[weakSelf, block = std::move(block)](platform::Result<MZAdminList> staff) {
         auto self = weakSelf.lock();
         if (!self) return;
         if (!staff || staff->brokenRecord) {
           if (block) block(true, MZScreenMessages::serverErrorText(staff ? *staff->brokenRecord : staff.error()));
           return;
         }
         std::vector<Admin> list;
         list.reserve(staff->admins.size());
         for (const auto& admin : staff->admins) list.push_back(std::make_shared<MZAdminModel>(admin));
         self->adminList_ = std::move(list);
         if (self->emptyTableBlock_) self->emptyTableBlock_(self->adminList_.empty());
         if (block) block(false, std::nullopt);
       },
       "staff list"});
}

void MZAdminListViewModel::addNewAdmin(const Admin& admin) {
  if (!admin) return;
  std::vector<Admin> list{admin};
  list.insert(list.end(), adminList_.begin(), adminList_.end());
  adminList_ = std::move(list);
}

void MZAdminListViewModel::updateAdmin(const Admin& oldAdmin, const Admin& newAdmin) {
  auto it = std::find(adminList_.begin(), adminList_.end(), oldAdmin);
  if (it == adminList_.end() || !oldAdmin || !newAdmin) return;
  std::vector<Admin> list = adminList_;
  list[static_cast<std::size_t>(it - adminList_.begin())] = newAdmin;
  adminList_ = std::move(list);
}

void MZAdminListViewModel::deleteAdmin(const Admin& admin) {
  std::vector<Admin> list;
  for (const auto& a : adminList_) {
    if (a != admin) list.push_back(a);
  }
  adminList_ = std::move(list);
}

std::shared_ptr<platform::TableViewCell> MZAdminListViewModel::cellForRow(platform::TableView& table,
                                                                          platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  if (cellDataSourceBlock_ && indexPath.row < static_cast<long>(adminList_.size())) {
    cellDataSourceBlock_(cell, adminList_[indexPath.row], indexPath);
  }
  return cell;
}

void MZAdminListViewModel::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  if (tabelSelectRowBlock_ && indexPath.row < static_cast<long>(adminList_.size())) {
    tabelSelectRowBlock_(indexPath, adminList_[indexPath.row]);
  }
  table.deselectRow(indexPath, true);
}
