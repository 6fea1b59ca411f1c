#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZUserModel.h"
#include "marketing/MZVoucherModel.h"
#include "marketing/screens/MZMarketBaseController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "ui/MZListBinding.h"

// The shop's vouchers, twenty a page. View type 0 manages them in three segments (not started,
// ongoing, ended); 1 picks one of those not ended for a full-cut tier; 2 sends one to a customer
// in two segments. A reply for a segment left behind is dropped.
class MZVoucherController : public MZMarketBaseController {
 public:
  static constexpr const char* kStoryboard = "Market";
  static constexpr const char* kIdentifier = "voucher";
  static constexpr const char* kEditorIdentifier = "voucherdetail";
  static constexpr std::size_t kPageSize = 20;
  static constexpr double kHeaderHeight = 36;
  static constexpr long kFirstSegmentTag = 100;
  static constexpr const char* kSendTitle = "发送给客户";
  using List = MZListBinding<std::shared_ptr<MZVoucherModel>>;
  const std::shared_ptr<List>& list() const { return list_; }

  // Set by the opener before the screen loads.
  int voucherViewType = 0;
  int selectedId = 0;
  std::function<void(const std::shared_ptr<MZVoucherModel>&)> finishedBlock;
  std::shared_ptr<MZUserModel> user;
  std::string uid;
  std::string register_type;

  std::vector<std::shared_ptr<MZVoucherModel>> promocardsArray;
  unsigned usedStatus = 0;
  std::shared_ptr<MZVoucherModel> selectedVoucher;

  std::shared_ptr<platform::View> headView;
  std::shared_ptr<platform::Button> notUsedBtn, beingUsedBtn, haveUsedBtn;
  std::shared_ptr<platform::View> scrollSeperateV;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void statusChangeAction(platform::Button& button);
  void swipedAction(platform::SwipeGestureRecognizer::Direction direction);
  void initDataFromServer();
  void tryLoadMoreData();
  void addVoucher();
  // The state the selected segment lists.
  unsigned requestedState() const;
  // The next page to ask for.
  std::size_t pageIndex() const;
  bool hasShareBar(const MZVoucherModel& voucher) const;
  static double rowHeight(double applicationWidth, bool withShareBar);

  // Sharing and sending.
  void shareVoucher(const std::shared_ptr<MZVoucherModel>& voucher);
  void postMessage(const std::string& content, const std::string& toUid, const std::string& fansType);
  void sendToPeloraUser(const MZVoucherModel& voucher, const std::string& description, const std::string& url);
  void sendToCustomerInNavi(const std::shared_ptr<platform::NavigationController>& navigation, const std::string& toUid,
                            const std::string& content);

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

 private:
  void makeSegments();
  void showVouchers(const std::vector<std::shared_ptr<MZVoucherModel>>& vouchers);
  void openEditor(const std::shared_ptr<MZVoucherModel>& voucher);
  void presentSendScreen(const MZVoucherModel& voucher, const std::string& url);
  std::shared_ptr<platform::Button> segmentButton(unsigned segment) const;
  unsigned segmentCount() const { return voucherViewType == 2 ? 2 : 3; }

  std::shared_ptr<List> list_;
};
