/*
 * Declares the sheet panel that the overlay fills and slides into view. The title, rows, subtitles
 * and pictures go in through the factory or setupWithTitle, and the table asks for them back
 * through the data source and delegate overrides. The overlay creates the sheet, copies its own
 * settings in through the setters, installs an action block and then shows it, so the settings are
 * in place before the first layout. Except for showCancelButton, the setters here store a value
 * and ask for no redraw or layout.
 */
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/PLActionContentView.h"

// The overlay's list of rows: title, optional subtitle and picture, and with `allowsSelection` a
// single choice marked by a check mark.
class PLActionSheet : public PLActionContentView,
                      public platform::TableViewDataSource,
                      public platform::TableViewDelegate {
 public:
  // Stands for "no row chosen". It differs from -1, which reports the cancel button, and it equals
  // PLActionView::kNotFound, so the overlay can pass its own unset selection on unchanged.
  static constexpr long kNotFound = std::numeric_limits<long>::max();
  static constexpr const char* kCellIdentifier = "PLActionSheetCell";
  static constexpr long kSeparatorTag = 4369;
  static constexpr double kChoiceDelay = 0.15;

  using PLActionContentView::PLActionContentView;

  static std::shared_ptr<PLActionSheet> initWithFrame(platform::Rect frame);
  // A subtitle entry that is absent stands for a row without subtitle.
  static std::shared_ptr<PLActionSheet> initWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                                      const std::vector<std::optional<std::string>>& subTitles,
                                                      const std::vector<std::shared_ptr<platform::Image>>& images);
  // The three lists are matched up by row, so entry 2 of each describes the same row.
  void setupWithTitle(const std::string& title, const std::vector<std::string>& items,
                      const std::vector<std::optional<std::string>>& subItems,
                      const std::vector<std::shared_ptr<platform::Image>>& images);
  void setupWithTitle(const std::string& title, const std::vector<std::string>& items,
                      const std::vector<std::optional<std::string>>& subItems);

  platform::CellAccessory accessoryType() const { return accessoryType_; }
  void setAccessoryType(platform::CellAccessory a) { accessoryType_ = a; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  long selectedItemIndex() const { return selectedItemIndex_; }
  // There is no range check here: the value may be set before or after the rows, and kNotFound
  // clears the choice.
  void setSelectedItemIndex(long i) { selectedItemIndex_ = i; }
  bool showCancelButton() const { return showCancelButton_; }
  // Asks for a new layout because the button needs room in the panel, whose height the overlay
  // reads after layout.
  void setShowCancelButton(bool s) { showCancelButton_ = s; setNeedsLayout(); }
  platform::TextAlignment itemTitleTextAlignment() const { return titleAlignment_; }
  // The overlay's showSheetWithTitle passes no alignment on, so a caller who wants another one
  // must set it on the sheet itself.
  void setItemTitleTextAlignment(platform::TextAlignment a) { titleAlignment_ = a; }
  platform::TextAlignment itemSubTitleTextAlignment() const { return subTitleAlignment_; }
  void setItemSubTitleTextAlignment(platform::TextAlignment a) { subTitleAlignment_ = a; }
  std::optional<platform::Color> selectedBackgroundColor() const { return selectedBackgroundColor_; }
  void setSelectedBackgroundColor(std::optional<platform::Color> c) { selectedBackgroundColor_ = c; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  // This and the two list getters below return references to the sheet's own vectors, so copy them
  // if they must outlive the sheet.
  const std::vector<std::string>& items() const { return items_; }
  const std::vector<std::optional<std::string>>& subItems() const { return subItems_; }
  const std::vector<std::shared_ptr<platform::Image>>& itemImages() const { return itemImages_; }

  void tapAction(platform::Control& sender) override;
  void layoutSubviews() override;

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  void willDisplayCell(platform::TableView&, platform::TableViewCell&, platform::IndexPath) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

 private:
  platform::CellAccessory accessoryType_ = platform::CellAccessory::None;
  bool allowsSelection_ = false;
  long selectedItemIndex_ = kNotFound;
  bool showCancelButton_ = false;
  platform::TextAlignment titleAlignment_ = platform::TextAlignment::Left;
  platform::TextAlignment subTitleAlignment_ = platform::TextAlignment::Left;
  // Stays without a value until a colour is set, which keeps "no colour given" apart from a real
  // colour such as clear.
  std::optional<platform::Color> selectedBackgroundColor_;
  std::shared_ptr<platform::TableView> tableView_;
  std::vector<std::string> items_;
  std::vector<std::optional<std::string>> subItems_;
  std::vector<std::shared_ptr<platform::Image>> itemImages_;
};
