#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "finance/MZCashierModels.h"
#include "finance/MZCashierWidgets.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZNotificationCircleView.h"

// The cashier: made with no arguments and pushed; the web page screen looks for exactly this
// class below itself. Two codes: the shop's self-service code, shown at once, and a fixed-amount
// code made for a typed amount and handed to the collection screen.
class MZCashierViewController final : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::TextFieldDelegate {
 public:
  static constexpr const char* kTitle = "收银台";
  static constexpr const char* kPaymentListTitle = "收款记录";
  static constexpr const char* kLaunchTitle = "发起收款";
  static constexpr const char* kShowReasonTitle = "添加收款理由";
  static constexpr const char* kHideReasonTitle = "收起";
  static constexpr const char* kAmountPlaceholder = "输入金额(元)";
  static constexpr const char* kReasonPlaceholder = "输入收款理由";
  static constexpr const char* kAmountTooSmall = "金额必须大于等于0.01元, 请重新输入";
  static constexpr const char* kNoCode = "二维码为空";
  static constexpr const char* kNoticeKeySuffix = "cashierViewControllerNotice";
  static constexpr long kAmountTag = 0;
  static constexpr long kReasonTag = 1;

  // The notice cache key of the current shop ("42cashierViewControllerNotice").
  static std::string noticeKey();
  // The keyboard animation duration the screens scroll with: 0.25 s until a keyboard has shown.
  static double keyboardAnimationDuration();
  // Whole cents from the amount text: digits with at most one point and two decimals; none for
  // an empty or malformed text, which the screen treats as below the minimum.
  static std::optional<std::int64_t> amountCents(const std::string& text);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setHasUnReadPaymentList(bool hasUnRead);
  // An assignment to a reason never set stores the default reason instead.
  void setReasonTxtFieldStr(std::optional<std::string> reason);
  const std::optional<std::string>& reasonTxtFieldStr() const { return reasonTxtFieldStr_; }

  void pFetchCashierDiscount();
  void pFetchZiZhuPaymentQRCodeUrl();
  void p_getDingEPaymentQRCodeUrl(std::int64_t cents);
  void pFetchNoticeContent();
  void pLoadLocalNoticeCache();
  void pSaveNoticeToLocal();
  void pRefreshNoticeView();
  void pHiddenNoticeView();
  void pRecordNumberAndReason();
  std::string pDefaultReasonString() const;
  void pScrollToButtom();
  bool pIsViewEditingMode() const;
  void pShowCashierReasonBtnClicked();
  void pSaveQrcodeToLocal();
  void pZoomToFullScreen();
  void pLaunchPayment();
  void pPaymentListBtnClick();
  void pTouchTableView();

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

  bool showCashierReason = false;
  bool hasUnReadPaymentList = false;
  std::optional<std::string> qrcodeImageUrl;
  std::shared_ptr<platform::Image> qrcodeImageData;
  std::string numberTxtFieldStr;
  std::optional<MZCashierDiscountModel> discountModel;
  std::shared_ptr<MZNotificationCircleView> unReadView;
  std::shared_ptr<MZCashierNoticeView> noticeView;
  std::optional<MZCashierNoticeModel> noticeViewModel;
  std::shared_ptr<platform::TapGestureRecognizer> tapGesture;
  double keyboardHeight = 0;

  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::Button>& paymentListButton() const { return paymentListButton_; }
  const std::shared_ptr<platform::Button>& launchButton() const { return launchButton_; }
  std::shared_ptr<MZCashierDingECell> amountCell() const;
  std::shared_ptr<MZCashierDingECell> reasonCell() const;

 private:
  void pInitNav();
  void pInitNoticeView();
  void pInitTableView();
  void pInitTableFooterPaymentButton();
  void pRefreshZiZhuSection();
  void pRefreshDingESection();
  void openPage(const std::optional<std::string>& url, bool bridge);

  std::optional<std::string> reasonTxtFieldStr_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> paymentListButton_;
  std::shared_ptr<platform::Button> launchButton_;
  platform::ObserverToken keyboardShow_;
  platform::ObserverToken keyboardHide_;
  std::optional<platform::ScrollView::ObserverId> contentSizeObserver_;
  bool codeRequested_ = false;
};
