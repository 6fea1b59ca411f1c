#include "account/screens/MZAdminListViewModel.h"

#include <algorithm>
#include <utility>

#include "account/MZAdminService.h"
#include "account/screens/MZScreenMessages.h"

const std::vector<MZAdminListViewModel::Admin>& MZAdminListViewModel::adminList() const {
  static const std::vector<Admin> none;
  return list_ ? list_->items() : none;
}

const std::shared_ptr<MZAdminListViewModel::List>& MZAdminListViewModel::list() {
  if (list_) return list_;
  List::Source source;
  source.paged = false;
  source.fetch = [](const MZListRequest&, platform::Completion<List::Reply> done) {
    MZAdminService::getAdminListWithBlock({[done](platform::Result<MZAdminList> staff) {
                                             if (!staff) return done(List::Reply(staff.error()));
                                             if (staff->brokenRecord) return done(List::Reply(*staff->brokenRecord));
                                             List::Items list;
                                             list.reserve(staff->admins.size());
                                             for (const auto& admin : staff->admins) {
                                               list.push_back(std::make_shared<MZAdminModel>(admin));
                                             }
                                             done(List::Reply(std::move(list)));
                                           },
                                           "staff list"});
  };
  // The screen and its model may go before the reply; there is then nobody to tell.
  source.answered = [weak = weak_from_this()](const MZListRequest&, std::span<const Admin>,
                                              const std::optional<platform::Error>& failure) {
    if (auto self = weak.lock()) self->answered(failure);
  };
  list_ = List::make(std::move(source));
  return list_;
}

void MZAdminListViewModel::getAdminListWithBlock(LoadBlock block) {
  loading_ = std::move(block);
  list()->refresh();
}

void MZAdminListViewModel::answered(const std::optional<platform::Error>& failure) {
  auto block = std::exchange(loading_, nullptr);
  if (failure) {
    // The list stays as it was.
    platform::Error error = *failure;
    error.message = MZScreenMessages::serverErrorText(failure);
    if (block) block(std::move(error));
    return;
  }
  if (emptyTableBlock_) emptyTableBlock_(list_->items().empty());
  if (block) block(platform::success());
}

void MZAdminListViewModel::addNewAdmin(const Admin& admin) {
  if (!admin) return;
  std::vector<Admin> list{admin};
  list.insert(list.end(), adminList().begin(), adminList().end());
  this->list()->setItems(std::move(list));
}

void MZAdminListViewModel::updateAdmin(const Admin& oldAdmin, const Admin& newAdmin) {
  const auto& current = adminList();
  auto it = std::find(current.begin(), current.end(), oldAdmin);
  if (it == current.end() || !oldAdmin || !newAdmin) return;
  std::vector<Admin> list = current;
  list[static_cast<std::size_t>(it - current.begin())] = newAdmin;
  this->list()->setItems(std::move(list));
}

void MZAdminListViewModel::deleteAdmin(const Admin& admin) {
  std::vector<Admin> list;
  for (const auto& a : adminList()) {
    if (a != admin) list.push_back(a);
  }
  this->list()->setItems(std::move(list));
}

std::shared_ptr<platform::TableViewCell> MZAdminListViewModel::cellForRow(platform::TableView& table,
                                                                          platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  const auto& admins = adminList();
  if (cellDataSourceBlock_ && indexPath.row < static_cast<long>(admins.size())) {
    cellDataSourceBlock_(cell, admins[static_cast<std::size_t>(indexPath.row)], indexPath);
  }
  return cell;
}

void MZAdminListViewModel::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  const auto& admins = adminList();
  if (tabelSelectRowBlock_ && indexPath.row < static_cast<long>(admins.size())) {
    tabelSelectRowBlock_(indexPath, admins[static_cast<std::size_t>(indexPath.row)]);
  }
  table.deselectRow(indexPath, true);
}
