#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/more/MZNoticeModel.h"
#include "ui/ArrayDataSource.h"
#include "ui/MZListBinding.h"

// The shop's system notices, eight a page with a load-more control. Tapping marks a notice read
// and opens its page; a swipe deletes it on the server, and a refused deletion puts the row back.
// The first page is kept in the application state for the next visit.
class MZNoticeCentreTableViewController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "NoticeCentre";
  static constexpr const char* kIdentifier = "noticecentre";
  static constexpr const char* kCellIdentifier = "NoticeCell";
  static constexpr const char* kEmptyTitle = "消息哦～";
  static constexpr const char* kEmptyPrefix = "没有任何";
  static constexpr const char* kLoadFailed = "获取数据失败";
  static constexpr const char* kNoMore = "没有更多内容";
  static constexpr const char* kDeleted = "删除成功";
  static constexpr const char* kDeleteFailed = "删除失败";

  using Notice = std::shared_ptr<MZNoticeModel>;
  using List = MZListBinding<Notice>;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<ArrayDataSource<Notice>> itemsArrayDataSource;
  // The application state held notices when the screen was loaded.
  bool hasItems = false;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadFirstPage();
  void loadMore();
  const std::vector<Notice>& notices() const;

  // --- platform::TableViewDelegate
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void showList(const std::vector<Notice>& notices);
  void deleteNotice(const Notice& notice);
  void putBack(const Notice& notice, std::size_t index);

  std::shared_ptr<List> list_;
};
