#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "stats/MZChartKit.h"

// One row of the pie legend: the name, a bar of the slice's share, its percent and count.
class MZPieListCell : public platform::TableViewCell {
 public:
  MZPieListCell();
  // Lays the row out for a row of `size`; `showAll` narrows the name column to a third.
  void setViewsByData(const MZPieItemData& slice, platform::Size size, bool showAll);
  static std::string percentText(double percent);

  std::shared_ptr<platform::Label> nameLabel, valueLabel, percentLabel, colorLabel;
};

// The pie legend over the whole window: every slice with a bar of its share; a tap anywhere,
// the list included, closes it.
class MZPieListController : public platform::ViewController,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public platform::GestureRecognizerDelegate {
 public:
  static constexpr double kRowHeight = 55;

  std::vector<MZPieItemData> pieItemsArray;
  std::string pieTitle;
  bool isAll = false;
  std::shared_ptr<platform::TableView> pieTableView;
  std::shared_ptr<platform::TapGestureRecognizer> dismissTap;
  double tableWidth = 0;

  void viewDidLoad() override;
  void showInWindow();
  void dismiss();

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(pieItemsArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, platform::View&) override { return true; }
};
