/*
 * Loads the shop's administrators, holds them through a list binding and answers the table's
 * questions about rows. bind must come first, as it creates the list that load and the changes
 * work on; before that the list reads as empty. Each change builds a new vector and hands it to
 * the loader through setAdmins instead of editing the items in place.
 */
#include "account/screens/MZAdminListViewModel.h"

#include <algorithm>
#include <utility>

#include "account/MZAdminService.h"

const std::vector<MZAdminListViewModel::Admin>& MZAdminListViewModel::adminList() const {
  // Static, so the returned reference stays valid when there is no list yet.
  static const std::vector<Admin> none;
  return list_ ? list_->items() : none;
}

void MZAdminListViewModel::bind(const std::shared_ptr<platform::ViewController>& screen,
                                const std::shared_ptr<platform::TableView>& table) {
  List::Source source;
  source.paged = false;
  // The request argument is ignored because the list is unpaged: one call brings all the staff.
  source.fetch = [](const MZListRequest&, platform::Completion<List::Reply> done) {
    MZAdminService::getAdminListWithBlock({[done](platform::Result<MZAdminList> staff) {
                                             if (!staff) return done(List::Reply(staff.error()));
                                             // One broken record fails the whole load, so a partly
                                             // read list is not shown.
                                             if (staff->brokenRecord) return done(List::Reply(*staff->brokenRecord));
                                             List::Items list;
                                             list.reserve(staff->admins.size());
                                             for (const auto& admin : staff->admins) {
                                               // Each load makes new shared objects. Since records
                                               // are found by pointer, one taken before a reload
                                               // does not match its successor, even with equal
                                               // fields.
                                               list.push_back(std::make_shared<MZAdminModel>(admin));
                                             }
                                             done(List::Reply(std::move(list)));
                                           },
                                           "staff list"});
  };
  // The table asks this model for its rows, which are the list's own items.
  list_ = List::bind(screen, table, std::move(source), [](platform::ViewController&, const std::vector<Admin>&) {},
                     MZListLook().pull().empty("管理员", "没有任何"));
}

void MZAdminListViewModel::load() {
  if (list_) list_->load();
}

void MZAdminListViewModel::setAdmins(std::vector<Admin> admins) {
  if (list_) list_->loader()->setItems(std::move(admins));
}

// Puts the new admin first: adding c to a, b gives c, a, b.
void MZAdminListViewModel::addNewAdmin(const Admin& admin) {
  if (!admin) return;
  std::vector<Admin> list{admin};
  list.insert(list.end(), adminList().begin(), adminList().end());
  setAdmins(std::move(list));
}

// Keeps the record's position. If the old record is not in the list, or either pointer is null,
// nothing changes.
void MZAdminListViewModel::updateAdmin(const Admin& oldAdmin, const Admin& newAdmin) {
  const auto& current = adminList();
  auto it = std::find(current.begin(), current.end(), oldAdmin);
  if (it == current.end() || !oldAdmin || !newAdmin) return;
  std::vector<Admin> list = current;
  // The iterator belongs to the current items, so it is turned into an index for the copy.
  list[static_cast<std::size_t>(it - current.begin())] = newAdmin;
  setAdmins(std::move(list));
}

// Compares pointers, not ids; if nothing matches, the same rows are set again.
void MZAdminListViewModel::deleteAdmin(const Admin& admin) {
  std::vector<Admin> list;
  for (const auto& a : adminList()) {
    if (a != admin) list.push_back(a);
  }
  setAdmins(std::move(list));
}

std::shared_ptr<platform::TableViewCell> MZAdminListViewModel::cellForRow(platform::TableView& table,
                                                                          platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  const auto& admins = adminList();
  // A row beyond the list, or a block not yet set, returns the cell unfilled instead of reading
  // past the end.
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
  // Runs even when no block was called, so the row does not stay highlighted.
  table.deselectRow(indexPath, true);
}
