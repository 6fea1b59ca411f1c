/*
 * Answers a table's questions about its rows; a subclass must supply row counts and cells, the
 * rest defaulting to one untitled, uneditable section.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

// Declared, not included: TableView.h includes this header, and references need only the name.
class TableView;

// Where a table's rows come from. Optional questions answer "not given" by default.
class TableViewDataSource {
 public:
  // TableView holds its source weakly, so something else must own it.
  virtual ~TableViewDataSource() = default;
  virtual long numberOfSections(TableView&) { return 1; }
  virtual long numberOfRows(TableView&, long section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) = 0;
  virtual std::optional<std::string> titleForHeader(TableView&, long section) {
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<std::string> titleForFooter(TableView&, long section) {
    (void)section;
    return std::nullopt;
  }
  virtual bool canEditRow(TableView&, IndexPath) { return false; }
  // Unless overridden, a committed edit changes no data.
  virtual void commitEditingStyle(TableView&, CellEditingStyle, IndexPath) {}
};

}  // namespace platform
