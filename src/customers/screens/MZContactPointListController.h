#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "customers/MZContactModels.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// One change of points in the history: what for, when, and the signed amount (green when points
// were added, red otherwise).
class MZContactPointCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "PointCell";
  explicit MZContactPointCell(const std::string& reuse);
  void setPoint(const MZPointDetailModel& point);
  // "+3" for an amount of at least 1, else the amount with its own sign ("0", "-5").
  static std::string amountText(std::int32_t amount);
  std::shared_ptr<platform::Label> nameLabel, dateLabel, quantityLabel;
};

// One customer's points history, 20 a page in the server's order, under a header with the
// balance; a tap opens the change. A failed page ends loading more for the screen's life.
class MZContactPointListController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Points";
  static constexpr const char* kIdentifier = "pointList";
  static constexpr const char* kTitle = "积分明细";
  static constexpr std::int32_t kPageSize = 20;
  using List = MZListBinding<MZPointDetailModel>;

  std::int64_t fans_id = 0;
  std::int64_t buyer_id = 0;
  std::string fans_name;
  std::int64_t pointCount = 0;

  std::shared_ptr<platform::TableView> pointsTableView;
  std::shared_ptr<platform::Label> quantityLabel;
  std::shared_ptr<platform::View> quantityHostLabel;
  std::shared_ptr<List> list;

  void viewDidLoad() override;
  const std::vector<MZPointDetailModel>& pointList() const;
  // The next page to ask for.
  std::int64_t pageIndex() const { return list ? static_cast<std::int64_t>(list->loader()->page()) + 1 : 1; }

  // The header's runs: before the first ":" grey, the colon plain, after it red; plain without one.
  static platform::AttributedText headerText(const std::string& text);

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(pointList().size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 74.0; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void showPoints(const std::vector<MZPointDetailModel>& points);
};

// One change of points: the amount, when, what for and who made it.
class MZContactPointDetailController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Points";
  static constexpr const char* kIdentifier = "pointDetail";
  static constexpr const char* kTitle = "积分详情";

  MZPointDetailModel model;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Label> quantityLabel, dateLabel, descLabel, ownerLabel;

  void viewDidLoad() override;
  // The height of a row after the first: 95, and 16 more for each whole width of the text beyond
  // the room the screen leaves it.
  static double rowHeight(const std::string& desc, const platform::Font& font, double screenWidth);
  static platform::Font descFont() { return platform::Font::system(14); }

  long numberOfRows(platform::TableView&, long) override { return 4; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;

 private:
  std::vector<std::shared_ptr<platform::TableViewCell>> cells_;
};
