#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZUserMessageModel.h"
#include "chat/screens/MZWaitCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// The customers waiting for reception: the chat back end's waiting list 20 at a time by offset,
// kept in step with the unread lists' waiting rows and with the dispatcher's pushed waiting
// customers and reception notices; a tap takes a customer into the chat, a swipe deletes one
// after a confirmation.
class MZCustomerWaitViewController : public platform::ViewController, public MZWaitCellDelegate {
 public:
  static constexpr const char* kStoryboard = "Customers";
  static constexpr const char* kIdentifier = "Customer_wait";
  static constexpr const char* kTitle = "待接待";
  static constexpr const char* kDeleteQuestion = "确定要删除吗";
  static constexpr const char* kFetchFailed = "获取数据失败";
  static constexpr const char* kRequestFailed = "服务器请求错误";
  static constexpr const char* kNoMore = "没有更多内容";
  static constexpr const char* kEmptyPrefix = "没有任何";
  static constexpr const char* kEmptyText = "消息哦～";
  static constexpr const char* kEmptyAfterDelete = "客户哦～";
  // A view with this tag in the screen's container keeps the empty placeholder away.
  static constexpr long kPlaceholderBlockTag = 109090;
  static constexpr std::int32_t kPageSize = 20;
  static constexpr double kRowHeight = 65;

  using Row = std::shared_ptr<MZUserMessageModel>;
  using List = MZListBinding<Row>;

  std::vector<Row> dataArray;
  std::int32_t offset_wait = 0;
  Row selectedUser;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::RefreshControl> refreshControl;
  std::shared_ptr<List> list;

  static void registerScreens();
  // "待接待(n)", or "待接待" for 0.
  static std::string titleForCount(std::int64_t count);
  // The title after one deletion: the count between the parentheses drops by one; a title without
  // a count stays.
  static std::string titleAfterDelete(const std::string& title);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void updateScrollViewInsets() override;

  void initData();
  void tryLoadMoreData();
  void initTableDataSource();
  void checkEmptyList();
  void initSocketAndApns();
  void initReceiveBlock();
  void refresh();
  bool isLoadMoreEnabled() const;

  // What the screen does with the dispatcher's two signals it hears from initReceiveBlock on.
  void socketMessage(const Row& row, bool isWait);
  void receptionNotice(const std::string& text, const std::string& uid);
  // "删除" pressed on a row: asks, then deletes.
  void askToDelete(const Row& row);
  void deleteSelected();

  bool waitCellTappedButton(MZWaitCell& cell, long index) override;

 private:
  std::shared_ptr<MZCustomerWaitViewController> self();
  void answered(const MZListRequest& request, const std::optional<platform::Error>& failure);
  void showRows(const std::vector<Row>& rows);
  void setLoadMoreEnabled(bool enabled);
  void openChat(const Row& row);

  // The waiting total of the last first page.
  std::optional<std::int32_t> pageCount_;
  platform::ObserverToken foreground_;
  platform::Subscriptions socketSubscriptions_;
};
