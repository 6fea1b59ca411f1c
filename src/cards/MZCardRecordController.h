#pragma once

#include <memory>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// The shop's card takes ("领卡记录") and refunds ("退卡记录") in two tabs shown as the title, twenty
// a page. Only the reply of the latest request is taken, whichever tab or page asked. A row opens
// its take or refund detail with the list's own record.
class MZCardRecordController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "MemberCard";
  static constexpr const char* kIdentifier = "CardRecord";
  struct Record {
    std::shared_ptr<MZCardBuyLogModel> buy;
    std::shared_ptr<MZCardRefundLogModel> refund;
  };
  using List = MZListBinding<Record>;

  void viewDidLoad() override;
  void initNavigationTitle();
  void valueChanged();
  void initDataFromServer();
  void tryLoadMoreData();
  void selectTab(long index);

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(recordsArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 90; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::SegmentedControl> titleSegControl;
  std::vector<Record> recordsArray;
  // The page the next load asks for.
  std::size_t pageIndex() const { return list_ ? list_->loader()->page() + 1 : 1; }
  const std::shared_ptr<List>& list() const { return list_; }
  long selectedTab() const { return titleSegControl ? titleSegControl->selectedSegmentIndex() : 0; }

 private:
  std::shared_ptr<MZCardRecordController> self();
  void showRecords(const std::vector<Record>& records);
  std::shared_ptr<List> list_;
};
