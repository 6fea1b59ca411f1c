#pragma once

#include "ui/PLSTableViewModel.h"

// A table model with two table-wide callbacks that run before the row's own.
class PLSmartTableModel : public PLSTableViewModel {
 public:
  PLSTableViewCellModel::WillDisplayBlock willDisplayCellBlock;
  PLSTableViewCellModel::SelectionBlock selectionBlock;

  void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
};
