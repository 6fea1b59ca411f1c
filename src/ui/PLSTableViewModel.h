/*
 * Declares the adapter between a table and its row descriptions: sections hold rows, and each
 * override turns an index into one of these models and reads it. Screens fill the section array,
 * and subclasses can add behaviour by overriding a method and calling this one.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/PLSTableViewSectionModel.h"

// A table's data source and delegate in one, answering every question from the section and cell
// models at the asked index. The table holds it weakly: the screen keeps it as long as the table.
class PLSTableViewModel : public platform::TableViewDataSource, public platform::TableViewDelegate {
 public:
  // Read afresh on every call, so the screen may change it at any time but must tell the table
  // itself. A null entry still counts as a section, with no rows.
  std::vector<std::shared_ptr<PLSTableViewSectionModel>> sectionModelArray;

  // Null outside the arrays.
  std::shared_ptr<PLSTableViewSectionModel> sectionModelAtSection(long section) const;
  // Null as well when the section itself is missing.
  std::shared_ptr<PLSTableViewCellModel> cellModelAtIndexPath(platform::IndexPath indexPath) const;

  // --- data source
  long numberOfSections(platform::TableView& table) override;
  long numberOfRows(platform::TableView& table, long section) override;
  // Returns null, after logging, when the row has no render callback.
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                      platform::IndexPath indexPath) override;
  std::optional<std::string> titleForHeader(platform::TableView& table, long section) override;
  std::optional<std::string> titleForFooter(platform::TableView& table, long section) override;
  bool canEditRow(platform::TableView& table, platform::IndexPath indexPath) override;
  // Forwards to the row's callback and leaves the arrays as they are.
  void commitEditingStyle(platform::TableView& table, platform::CellEditingStyle style,
                          platform::IndexPath indexPath) override;

  // --- delegate
  std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  // A section without a model gives no value, while an existing one gives its stored height, 24
  // unless changed.
  std::optional<double> heightForHeader(platform::TableView& table, long section) override;
  std::optional<double> heightForFooter(platform::TableView& table, long section) override;
  // May build a new view on each call when the section has a render callback.
  std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView& table, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;
  std::optional<std::string> titleForDeleteConfirmation(platform::TableView& table,
                                                        platform::IndexPath indexPath) override;
};
