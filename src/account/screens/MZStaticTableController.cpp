/*
 * Backs a table with cells that subclasses build once and hand over through setCells. The table is
 * the screen's own view, and the screen is its data source and delegate, answering from cells_.
 * Indexes outside cells_ are tolerated rather than trusted.
 */
#include "account/screens/MZStaticTableController.h"

#include "platform/ui/Screen.h"

void MZStaticTableController::loadView() {
  tableView_ = std::make_shared<platform::TableView>(platform::Screen::main().bounds(), style_);
  // shared_from_this needs the screen to be owned by a shared_ptr already, so the view must not be
  // loaded from a constructor.
  auto self = std::dynamic_pointer_cast<MZStaticTableController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  setView(tableView_);
}

long MZStaticTableController::numberOfRows(platform::TableView&, long section) {
  if (section < 0 || section >= static_cast<long>(cells_.size())) return 0;
  return static_cast<long>(cells_[section].size());
}

// Null marks a position without a cell; subclasses that use this must check for it, while
// cellForRow does so for the table.
std::shared_ptr<platform::TableViewCell> MZStaticTableController::cellAt(platform::IndexPath indexPath) const {
  if (indexPath.section < 0 || indexPath.section >= static_cast<long>(cells_.size())) return nullptr;
  const auto& rows = cells_[indexPath.section];
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return nullptr;
  return rows[indexPath.row];
}

std::shared_ptr<platform::TableViewCell> MZStaticTableController::cellForRow(platform::TableView&,
                                                                              platform::IndexPath indexPath) {
  auto cell = cellAt(indexPath);
  // The table gets a blank cell instead of null for an unknown position.
  return cell ? cell : std::make_shared<platform::TableViewCell>();
}

std::shared_ptr<platform::TableViewCell> MZStaticTableController::rowCell(const std::string& title,
                                                                          const std::shared_ptr<platform::View>& value) {
  auto cell = std::make_shared<platform::TableViewCell>();
  cell->textLabel()->setText(title);
  // The value is added with the frame it has; the caller sets its place in the row.
  if (value) cell->contentView()->addSubview(value);
  return cell;
}
