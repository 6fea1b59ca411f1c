#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// One row of a table described by data: how it is drawn, what a tap and a delete do, its height.
class PLSTableViewCellModel {
 public:
  // A row of `height` whose cell comes from `cell` (none: the caller sets the render block).
  static std::shared_ptr<PLSTableViewCellModel> make(double height,
                                                     std::function<std::shared_ptr<platform::TableViewCell>()> cell = {}) {
    auto row = std::make_shared<PLSTableViewCellModel>();
    row->height = height;
    if (cell) {
      row->renderBlock = [cell = std::move(cell)](platform::IndexPath, platform::TableView&) { return cell(); };
    }
    return row;
  }
  using RenderBlock =
      std::function<std::shared_ptr<platform::TableViewCell>(platform::IndexPath, platform::TableView&)>;
  using SelectionBlock = std::function<void(platform::IndexPath, platform::TableView&)>;
  using WillDisplayBlock = std::function<void(platform::TableViewCell&, platform::IndexPath, platform::TableView&)>;
  using CommitEditBlock = std::function<void(platform::IndexPath, platform::TableView&, platform::CellEditingStyle)>;

  RenderBlock renderBlock;  // every row needs one
  SelectionBlock selectionBlock;
  WillDisplayBlock willDisplayBlock;
  CommitEditBlock commitEditBlock;
  double height = 44;
  bool canEdit = false;
  // Kept for the screen; the model does not consult it.
  platform::CellEditingStyle editingStyle = platform::CellEditingStyle::None;
  std::optional<std::string> deleteConfirmationButtonTitle;
};
