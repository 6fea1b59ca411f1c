#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewRowAction.h"

namespace platform {

class TableView;

// A table's looks and reports; also its scroll view's delegate. std::nullopt or null means "not
// answered": the table uses its own value.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRow(TableView&, IndexPath) { return std::nullopt; }
  virtual std::optional<double> heightForHeader(TableView&, long section) {
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<double> heightForFooter(TableView&, long section) {
    (void)section;
    return std::nullopt;
  }
  virtual std::shared_ptr<View> viewForHeader(TableView&, long section) {
    (void)section;
    return nullptr;
  }
  virtual std::shared_ptr<View> viewForFooter(TableView&, long section) {
    (void)section;
    return nullptr;
  }
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  virtual void didEndDisplayingCell(TableView&, TableViewCell&, IndexPath) {}
  virtual void didSelectRow(TableView&, IndexPath) {}
  virtual void didDeselectRow(TableView&, IndexPath) {}
  virtual std::optional<CellEditingStyle> editingStyleForRow(TableView&, IndexPath) { return std::nullopt; }
  virtual std::optional<std::string> titleForDeleteConfirmation(TableView&, IndexPath) { return std::nullopt; }
  // Swipe actions; empty: the single delete button.
  virtual std::vector<TableViewRowAction> editActionsForRow(TableView&, IndexPath) { return {}; }
};

}  // namespace platform
