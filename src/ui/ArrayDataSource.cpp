/*
 * The item-independent half of the array data source: it tells a search results table from the
 * main one, finds a reusable cell, colours stripes and animates a deletion. The template in the
 * header calls these and keeps the item arrays itself.
 */
#include "ui/ArrayDataSource.h"

#include <algorithm>

#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/ViewController.h"

// Compares table addresses; a table whose delegate is not a view controller, or whose screen has
// no search controller, counts as a main table.
bool ArrayDataSourceBase::isSearchResultsTable(platform::TableView& table) {
  auto screen = std::dynamic_pointer_cast<platform::ViewController>(table.delegate());
  if (!screen) return false;
  auto search = screen->searchDisplayController();
  return search && search->searchResultsTableView().get() == &table;
}

// Section 0 row 1 sums to 1 and is grey; section 1 row 1 sums to 2 and is white.
platform::Color ArrayDataSourceBase::stripeColor(platform::IndexPath indexPath) {
  return (indexPath.section + indexPath.row) % 2 != 0 ? platform::Color::rgb255(249, 249, 249)
                                                      : platform::Color::whiteColor();
}

std::shared_ptr<platform::TableViewCell> ArrayDataSourceBase::dequeueCell(platform::TableView& table,
                                                                          platform::IndexPath indexPath,
                                                                          bool search) const {
  if (search) {
    // The results table has no cells of its own registered; the screen's main table has.
    if (auto source = std::dynamic_pointer_cast<SearchCellSource>(table.delegate())) {
      if (auto main = source->tableview()) {
        if (auto cell = main->dequeueReusableCell(cellIdentifier_)) return cell;
      }
    }
  }
  return table.dequeueReusableCell(cellIdentifier_, indexPath);
}

void ArrayDataSourceBase::stripe(platform::TableViewCell& cell, platform::IndexPath indexPath) const {
  const platform::Color c = stripeColor(indexPath);
  cell.setBackgroundColor(c);
  cell.contentView()->setBackgroundColor(c);
}

// The item must have left its array first, as commitEditingStyle does, because the table asks for
// row counts again. After the deletion `indexPath` names the row that moved up: deleting row 5
// with 3 to 8 visible reloads from the new row 5 down. If no row took its place, nothing is
// reloaded.
void ArrayDataSourceBase::removeRowFromTable(platform::TableView& table, platform::IndexPath indexPath) {
  table.deleteRows({indexPath}, platform::TableRowAnimation::Fade);
  const auto visible = table.indexPathsForVisibleRows();
  auto from = std::find(visible.begin(), visible.end(), indexPath);
  if (from == visible.end()) return;
  table.reloadRows(std::vector<platform::IndexPath>(from, visible.end()), platform::TableRowAnimation::Fade);
}
