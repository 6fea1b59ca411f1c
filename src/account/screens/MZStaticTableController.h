#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// A table screen whose rows are fixed cells laid out once, as a static table of a storyboard is:
// the table is the screen's view and the screen answers for it.
class MZStaticTableController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  explicit MZStaticTableController(platform::TableViewStyle style = platform::TableViewStyle::Grouped) : style_(style) {}

  void loadView() override;
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }

  long numberOfSections(platform::TableView&) override { return static_cast<long>(cells_.size()); }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath indexPath) override;

 protected:
  // The fixed rows, section by section; set before the table first loads.
  void setCells(std::vector<std::vector<std::shared_ptr<platform::TableViewCell>>> cells) { cells_ = std::move(cells); }
  std::shared_ptr<platform::TableViewCell> cellAt(platform::IndexPath indexPath) const;
  // A row with a fixed title on the left and `value` on the right (value may be null).
  static std::shared_ptr<platform::TableViewCell> rowCell(const std::string& title,
                                                          const std::shared_ptr<platform::View>& value);

 private:
  platform::TableViewStyle style_;
  std::shared_ptr<platform::TableView> tableView_;
  std::vector<std::vector<std::shared_ptr<platform::TableViewCell>>> cells_;
};
