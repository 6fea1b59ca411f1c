/*
 * Runs the table-wide callback, if set, and then the base method, which runs the row's own.
 */
#include "ui/PLSmartTableModel.h"

void PLSmartTableModel::willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                                        platform::IndexPath indexPath) {
  if (willDisplayCellBlock) willDisplayCellBlock(cell, indexPath, table);
  PLSTableViewModel::willDisplayCell(table, cell, indexPath);
}

void PLSmartTableModel::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  if (selectionBlock) selectionBlock(indexPath, table);
  // The index is looked up only now, so a table-wide callback that changes the arrays affects
  // which row responds.
  PLSTableViewModel::didSelectRow(table, indexPath);
}
