/*
 * Runs the cashier screen: a table with the shop's self-service code on top and, below it, a form
 * that turns a typed amount into a fixed-amount code. Replies land in fields such as
 * `qrcodeImageUrl`, `discountModel` and `noticeViewModel`, and a reload then fills the table from
 * those fields. Typed text goes the other way: it lives in the text fields until
 * pRecordNumberAndReason copies it out, which must happen before the form is reloaded or a payment
 * launched. Callbacks hold the controller weakly, so a late reply does not keep a closed screen
 * alive.
 */
#include "finance/MZCashierViewController.h"

#include <algorithm>
#include <cmath>

#include "account/MZCashierConstant.h"
#include "account/MZKeyChainController.h"
#include "finance/MZCashierQRViews.h"
#include "finance/MZCashierService.h"
#include "finance/MZLaunchPaymentViewController.h"
#include "finance/MZMoney.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "service/MZErrorToast.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZQRCodeViewController.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

const platform::Color kAccent = platform::Color::rgb(1.0, 0.314, 0.314);
// Shared by all instances of the screen and kept after one closes: it starts at the platform's
// value and then follows the last duration the keyboard reported.
double gKeyboardDuration = platform::Keyboard::kAnimationDuration;

// Decides the side margin of the launch and reason buttons: 20 points from a height of 736 up, 15
// below it.
bool tallScreen() { return platform::Screen::main().bounds().height() >= 736; }

// A back button takes its text from the screen underneath, so this goes on the cashier's own item
// to leave the next screen's back button without words.
std::shared_ptr<platform::BarButtonItem> emptyBackItem() {
  return std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr);
}

}  // namespace

// The notice is cached per shop, so one shop's notice does not show up under another. Shop 42
// gives "42" followed by the suffix; with no shop id the prefix is 0.
std::string MZCashierViewController::noticeKey() {
  return std::to_string(MZKeyChainController::sharedInstance()->shopId().value_or(0)) + kNoticeKeySuffix;
}

double MZCashierViewController::keyboardAnimationDuration() { return gKeyboardDuration; }

// A sign, space, comma or exponent is refused before MZMoney sees it: "12.50" goes on, "-5" and
// "1e3" do not. An empty text passes this test and is left to MZMoney.
std::optional<std::int64_t> MZCashierViewController::amountCents(const std::string& text) {
  if (text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  return MZMoney::centsFromYuanText(text);
}

// Null when there is no table or the row has no cell of this class at the moment, so callers test
// the result each time.
std::shared_ptr<MZCashierDingECell> MZCashierViewController::amountCell() const {
  return tableView_ ? std::dynamic_pointer_cast<MZCashierDingECell>(tableView_->cellForRow({1, 1})) : nullptr;
}

// While the reason is hidden, section 1 has two rows and row 2 does not exist, so the flag is
// tested before the table is asked.
std::shared_ptr<MZCashierDingECell> MZCashierViewController::reasonCell() const {
  if (!tableView_ || !showCashierReason) return nullptr;
  return std::dynamic_pointer_cast<MZCashierDingECell>(tableView_->cellForRow({1, 2}));
}

// --- life cycle

void MZCashierViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  pInitNav();
  // The order matters: the footer takes its width from the table, so the table must exist by then.
  // The notice comes before both, and its refresh skips the reload because there is no table yet.
  pInitNoticeView();
  pInitTableView();
  pInitTableFooterPaymentButton();
  showCashierReason = false;
  pFetchZiZhuPaymentQRCodeUrl();
  // Nothing is held yet, so this call stores the default reason in spite of the null.
  setReasonTxtFieldStr(std::nullopt);
  keyboardHeight = 0;
}

void MZCashierViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Read again on each appearance, because the flag lives in the user defaults and can change
  // while the screen is away.
  setHasUnReadPaymentList(platform::UserDefaults::standard().boolValue(MZCashierConstant::getHasUnReadPaymentList()));
  std::weak_ptr<ViewController> weak = weak_from_this();
  // weak_from_this yields the base type, hence the cast. Once the controller is gone this gives
  // null, which each observer below tests.
  auto self = [weak] { return std::static_pointer_cast<MZCashierViewController>(weak.lock()); };
  auto& center = platform::NotificationCenter::defaultCenter();
  keyboardShow_ = center.addObserver(platform::Keyboard::kWillShowNotification, [self](const platform::Notification& n) {
    auto me = self();
    if (!me) return;
    me->keyboardHeight = platform::Keyboard::endFrame(n.userInfo).height();
    // A notification without a numeric duration leaves the last known one in use.
    if (n.userInfo.is_object() && n.userInfo.value(platform::Keyboard::kDurationKey, nlohmann::json()).is_number()) {
      gKeyboardDuration = n.userInfo[platform::Keyboard::kDurationKey].get<double>();
    }
  });
  keyboardHide_ = center.addObserver(platform::Keyboard::kWillHideNotification, [self](const platform::Notification&) {
    if (auto me = self()) me->keyboardHeight = 0;
  });
  // viewWillDisappear removes this observer and clears the field, so each appearance adds a new
  // one. The test keeps a second from being added if two appearances come without a disappearance
  // between them.
  if (tableView_ && !contentSizeObserver_) {
    contentSizeObserver_ = tableView_->addObserver([self](platform::ScrollView&, platform::ScrollView::Property property) {
      auto me = self();
      if (!me || property != platform::ScrollView::Property::ContentSize) return;
      // The content grows or shrinks when the reason row is toggled. While a field is being edited
      // the table follows, to keep its lower end above the keyboard; otherwise the user's scroll
      // position is left alone.
      if (platform::Application::shared().systemVersionNumber() >= 8 && me->pIsViewEditingMode()) me->pScrollToButtom();
    });
  }
  pFetchCashierDiscount();
}

void MZCashierViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  pFetchNoticeContent();
}

void MZCashierViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // Stores whichever notice is held on the way out: the server's, or the cached one that stayed
  // after a failed fetch.
  pSaveNoticeToLocal();
  keyboardShow_ = {};
  keyboardHide_ = {};
  if (tableView_ && contentSizeObserver_) tableView_->removeObserver(*contentSizeObserver_);
  contentSizeObserver_.reset();
}

// --- set-up

void MZCashierViewController::pInitNav() {
  setTitle(kTitle);
  paymentListButton_ = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 70, 30));
  paymentListButton_->setTitle(std::string(kPaymentListTitle));
  paymentListButton_->setTitleColor(platform::Color::white(0.3137));
  paymentListButton_->titleLabel()->setFont(platform::Font::system(16));
  paymentListButton_->sizeToFit();
  std::weak_ptr<ViewController> weak = weak_from_this();
  paymentListButton_->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = std::static_pointer_cast<MZCashierViewController>(weak.lock())) me->pPaymentListBtnClick();
  });
  unReadView = MZNotificationCircleView::notificationCircleViewWithType(MZNotificationCircleView::kPoint,
                                                                       MZNotificationCircleView::kRightCentre, paymentListButton_);
  if (unReadView) {
    auto frame = unReadView->frame();
    frame.origin.x += 8;
    unReadView->setFrame(frame);
    // Stays hidden until viewWillAppear passes the stored flag to setHasUnReadPaymentList.
    unReadView->setHidden(true);
  }
  navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(paymentListButton_));
  navigationItem().setBackBarButtonItem(emptyBackItem());
}

void MZCashierViewController::pInitNoticeView() {
  noticeView = std::make_shared<MZCashierNoticeView>(platform::Rect(0, 0, view()->bounds().width(), MZCashierNoticeView::kHeight));
  // The cache is read before the refresh, so the last notice can be shown while the server has not
  // answered.
  pLoadLocalNoticeCache();
  pRefreshNoticeView();
}

void MZCashierViewController::pInitTableView() {
  tableView_ = std::make_shared<platform::TableView>(view()->frame(), platform::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(platform::Color::rgb(0.953, 0.957, 0.961));
  tableView_->setSeparatorStyle(platform::TableSeparatorStyle::None);
  tableView_->setShowsVerticalScrollIndicator(false);
  tableView_->registerCell(MZCashierZiZhuCell::kReuseIdentifier,
                           [](const std::string&) { return std::make_shared<MZCashierZiZhuCell>(); });
  tableView_->registerCell(MZCashierDingECell::kReuseIdentifier,
                           [](const std::string&) { return std::make_shared<MZCashierDingECell>(); });
  auto self = std::static_pointer_cast<MZCashierViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tapGesture = std::make_shared<platform::TapGestureRecognizer>();
  std::weak_ptr<MZCashierViewController> weak = self;
  tapGesture->addAction([weak](platform::GestureRecognizer&) {
    if (auto me = weak.lock()) me->pTouchTableView();
  });
  // The tap that closes the keyboard must not take the touch away from the cells and buttons under
  // it.
  tapGesture->setCancelsTouchesInView(false);
  tableView_->addGestureRecognizer(tapGesture);
  view()->addSubview(tableView_);
}

void MZCashierViewController::pInitTableFooterPaymentButton() {
  const double width = tableView_->bounds().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 60));
  footer->setBackgroundColor(platform::Color::whiteColor());
  const bool tall = tallScreen();
  // Both margins come off the width: a tall screen 414 points wide leaves 414 - 40 = 374, a
  // shorter one of 375 leaves 375 - 30 = 345.
  launchButton_ = std::make_shared<platform::Button>(
      platform::ButtonType::Custom, platform::Rect(tall ? 20 : 15, 10, width - (tall ? 40 : 30), 40));
  launchButton_->setTitle(std::string(kLaunchTitle));
  launchButton_->setBackgroundColor(kAccent);
  launchButton_->titleLabel()->setFont(platform::Font::system(16));
  launchButton_->layer().setCornerRadius(4);
  std::weak_ptr<ViewController> weak = weak_from_this();
  launchButton_->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = std::static_pointer_cast<MZCashierViewController>(weak.lock())) me->pLaunchPayment();
  });
  footer->addSubview(launchButton_);
  tableView_->setTableFooterView(footer);
}

// --- state

void MZCashierViewController::setHasUnReadPaymentList(bool hasUnRead) {
  hasUnReadPaymentList = hasUnRead;
  if (unReadView) unReadView->setHidden(!hasUnRead);
}

// The argument counts only when a reason is already held; otherwise the default goes in. So null
// on an unset field stores the default, a later "lunch" replaces it, and an empty text is then
// stored as it is.
void MZCashierViewController::setReasonTxtFieldStr(std::optional<std::string> reason) {
  reasonTxtFieldStr_ = reasonTxtFieldStr_ ? std::move(reason) : std::optional(pDefaultReasonString());
}

// Without a shop name the suffix stands alone, so the result is never empty.
std::string MZCashierViewController::pDefaultReasonString() const {
  return MZKeyChainController::sharedInstance()->shopName().value_or("") + "的收款";
}

// --- network

void MZCashierViewController::pFetchCashierDiscount() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZCashierService::getDiscountInfoWithResult({[weak](platform::Result<MZCashierDiscountModel> discount) {
                                                 auto me = std::static_pointer_cast<MZCashierViewController>(weak.lock());
                                                 if (!me) return;
                                                 // A failure clears the discount and shows no toast,
                                                 // so an earlier offer does not stay on the cell
                                                 // after a refresh that failed.
                                                 me->discountModel = discount ? std::optional(std::move(*discount)) : std::nullopt;
                                                 me->pRefreshZiZhuSection();
                                               },
                                               "cashier discount"});
}

void MZCashierViewController::pFetchZiZhuPaymentQRCodeUrl() {
  if (codeRequested_) return;
  // Raised before the request goes out, so a further call sends nothing, whether the first is
  // still pending or finished.
  codeRequested_ = true;
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZCashierService::getZiZhuUrlWithResultBlock(
      {[weak](platform::Result<std::string> url) {
         auto me = std::static_pointer_cast<MZCashierViewController>(weak.lock());
         if (!me) return;
         if (!url) return MZErrorToast::show(url.error(), "服务器请求错误");
         // Kept before the picture is made, because zooming and saving need just this text. The
         // cell is refreshed once the picture has come.
         me->qrcodeImageUrl = *url;
         MZQRCodeViewController::shareInstance()->createQRCodeImageWithQRCodeImageUrl(
             *url, false, [weak](std::shared_ptr<platform::Image> picture) {
               // The screen may close between the two steps, so the pointer is locked again here
               // and the picture callback does not keep the controller alive.
               auto again = std::static_pointer_cast<MZCashierViewController>(weak.lock());
               if (!again) return;
               again->qrcodeImageData = std::move(picture);
               again->pRefreshZiZhuSection();
             });
       },
       "cashier self-service code"});
}

void MZCashierViewController::pFetchNoticeContent() {
  auto& application = platform::Application::shared();
  application.setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZCashierService::getTopNoticeModelWithResultBlock(
      {[weak](platform::Result<MZCashierNoticeModel> notice) {
         // Switched off before the controller is tested; otherwise the indicator would go on
         // spinning after the screen had closed.
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         auto me = std::static_pointer_cast<MZCashierViewController>(weak.lock());
         if (!me) return;
         // A failed notice keeps the cached one.
         if (!notice) return MZErrorToast::show(notice.error(), "服务器请求错误");
         me->noticeViewModel = std::move(*notice);
         me->pRefreshNoticeView();
       },
       "cashier notice"});
}

void MZCashierViewController::pLoadLocalNoticeCache() {
  // Cleared first, so that both early returns below leave no notice behind.
  noticeViewModel.reset();
  const auto stored = platform::UserDefaults::standard().object(noticeKey());
  if (stored.is_null()) return;
  auto notice = platform::fromJson<MZCashierNoticeModel>(stored);
  if (!notice) {
    // A damaged cache only costs the notice until the server answers.
    platform::logWarning("cashier notice cache unreadable: " + notice.error().describe());
    return;
  }
  noticeViewModel = std::move(*notice);
}

void MZCashierViewController::pSaveNoticeToLocal() {
  auto& defaults = platform::UserDefaults::standard();
  // A notice with `is_show` false is stored too, and the next load then starts with it hidden.
  // With no notice held the entry is removed, so an unreadable one is not met again.
  if (noticeViewModel) {
    defaults.set(noticeKey(), platform::toJson(*noticeViewModel));
  } else {
    defaults.remove(noticeKey());
  }
  if (auto saved = defaults.synchronize(); !saved) platform::logWarning("cashier notice not stored: " + saved.error().describe());
}

void MZCashierViewController::pRefreshNoticeView() {
  if (!noticeView) return;
  if (!noticeViewModel || !noticeViewModel->is_show) return pHiddenNoticeView();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Copied, so a tap opens the page that belongs to the title on show, even if `noticeViewModel`
  // has been replaced since.
  const std::string url = noticeViewModel->url;
  noticeView->setLabelWithText(noticeViewModel->title, [weak, url] {
    if (auto me = std::static_pointer_cast<MZCashierViewController>(weak.lock())) me->openPage(url, false);
  });
  // The first header has to grow from 15 points to the notice's height, and the reload makes the
  // table ask heightForHeader again.
  if (tableView_) tableView_->reloadData();
}

// Drops the tap action along with the text. It leaves the table alone, since viewForHeader calls
// it while the table is asking for its headers.
void MZCashierViewController::pHiddenNoticeView() {
  if (noticeView) noticeView->setLabelWithText("", nullptr);
}

// The reload runs cellForRow again, which hands the cell the code, its picture and the discount,
// whichever of them has arrived so far.
void MZCashierViewController::pRefreshZiZhuSection() {
  if (tableView_) tableView_->reloadSections({0}, platform::TableRowAnimation::None);
}

// The form's cells are filled again from the recorded strings, so text still sitting in a field is
// lost unless pRecordNumberAndReason has run first.
void MZCashierViewController::pRefreshDingESection() {
  if (tableView_) tableView_->reloadSections({1}, platform::TableRowAnimation::Automatic);
}

// --- inputs

void MZCashierViewController::pRecordNumberAndReason() {
  // If the cell is not there, the text recorded last stays; a missing cell does not wipe the
  // amount.
  if (auto amount = amountCell()) numberTxtFieldStr = amount->textField()->text();
  if (showCashierReason) {
    if (auto reason = reasonCell()) setReasonTxtFieldStr(reason->textField()->text());
  }
}

bool MZCashierViewController::pIsViewEditingMode() const {
  if (auto amount = amountCell(); amount && amount->textField()->isEditing()) return true;
  if (auto reason = reasonCell(); reason && reason->textField()->isEditing()) return true;
  return false;
}

void MZCashierViewController::pScrollToButtom() {
  if (!tableView_) return;
  // The offset that puts the end of the content just above the keyboard. Content of 700, a
  // keyboard of 250 and a table 600 high give 350; content of 300 would give -50, which is raised
  // to 0 so that a short table does not move.
  const double target = std::max(0.0, tableView_->contentSize().height + keyboardHeight - tableView_->bounds().height());
  if (tableView_->contentOffset().y == target) return;
  // The block holds the table itself, so the animation needs nothing from the controller.
  auto table = tableView_;
  platform::View::animate(gKeyboardDuration, [table, target] { table->setContentOffset({0, target}); });
}

void MZCashierViewController::pShowCashierReasonBtnClicked() {
  // Must come before the flag changes: reasonCell returns null once the flag is false, and the
  // reason being hidden would not be saved. Saved here, it is back in the field when the row is
  // shown again.
  pRecordNumberAndReason();
  showCashierReason = !showCashierReason;
  pRefreshDingESection();
  // Focus is set after the reload, because the reload may replace the cells that were there
  // before. It goes to the reason when that row has just appeared and back to the amount when it
  // has gone.
  if (showCashierReason) {
    if (auto reason = reasonCell()) reason->textFieledBecomeFirstResponder();
  } else if (auto amount = amountCell()) {
    amount->textFieledBecomeFirstResponder();
  }
}

bool MZCashierViewController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                              const std::string& replacement) {
  if (field.tag() != kAmountTag) return true;
  // Judge the text the change would leave: at most one point and two decimals, digits only, so
  // the amount shown, sent and charged is always the one typed.
  std::string next = field.text();
  // The range is cut to the text, since `replace` throws when the start lies past the end. For
  // "12.5" with location 4 and length 3, the start stays 4 and the length becomes 0, so the
  // replacement is appended; typing "67" gives "12.567", which has three decimals and is refused.
  const auto start = std::min(range.location, next.size());
  const auto length = std::min(range.length, next.size() - start);
  next.replace(start, length, replacement);
  return MZMoney::isTypedAmount(next);
}

// Return in the amount field leads on to the reason while that row is shown and closes the
// keyboard otherwise; in the reason field it closes the keyboard. Both fields are told apart by
// the tags set in cellForRow.
bool MZCashierViewController::textFieldShouldReturn(platform::TextField& field) {
  if (field.tag() == kAmountTag) {
    if (showCashierReason) {
      if (auto reason = reasonCell()) reason->textFieledBecomeFirstResponder();
    } else {
      field.resignFirstResponder();
    }
    return false;
  }
  if (field.tag() == kReasonTag) {
    field.resignFirstResponder();
    return false;
  }
  return true;
}

// --- actions

void MZCashierViewController::pTouchTableView() { view()->endEditing(true); }

void MZCashierViewController::pLaunchPayment() {
  // Takes the latest text out of the fields; without it the amount below would be the one from the
  // last recording.
  pRecordNumberAndReason();
  const auto cents = amountCents(numberTxtFieldStr);
  // An unreadable amount and one below a cent end in the same alert and nothing is sent: 0 cents
  // stops here, 1 cent goes on.
  if (!cents || *cents < 1) {
    auto alert = std::make_shared<platform::AlertController>("", kAmountTooSmall, platform::AlertController::Style::Alert);
    alert->addAction(std::make_shared<platform::AlertAction>("好的", platform::AlertAction::Style::Cancel, nullptr));
    presentViewController(alert, true);
    return;
  }
  p_getDingEPaymentQRCodeUrl(*cents);
}

void MZCashierViewController::p_getDingEPaymentQRCodeUrl(std::int64_t cents) {
  // The indicator covers the parent view where there is one, and this screen's own view otherwise.
  auto parent = view()->superview();
  MZViewControllerLoader::addLoadingIndicatorLargeIn(parent ? parent : view());
  // A typed reason counts only while its row is shown: once hidden it is kept but not sent. An
  // emptied field also falls back to the default, so the service is always given a reason here.
  const std::string reason = showCashierReason && reasonTxtFieldStr_ && !reasonTxtFieldStr_->empty()
                                 ? *reasonTxtFieldStr_
                                 : pDefaultReasonString();
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZCashierService::getDingEUrlWithReason(
      reason, cents,
      {[weak, cents](platform::Result<MZCashierFixedCode> code) {
         // Removed ahead of the early returns, so neither a closed screen nor a failed request
         // leaves it up.
         MZViewControllerLoader::removeLoadingIndicatorLarge();
         auto me = std::static_pointer_cast<MZCashierViewController>(weak.lock());
         if (!me) return;
         if (!code) return MZErrorToast::show(code.error(), "服务器请求错误");
         auto made = platform::ScreenRegistry::shared().instantiate(MZLaunchPaymentViewController::kStoryboard,
                                                                    MZLaunchPaymentViewController::kIdentifier);
         auto launch = made ? std::dynamic_pointer_cast<MZLaunchPaymentViewController>(*made) : nullptr;
         if (!launch) return platform::logError("no collection payment screen");
         // This is the amount captured when the request was sent, so it matches the code even if
         // the field has been edited since. The discount, by contrast, is the one held when the
         // reply arrives.
         launch->setMoneyCents(cents);
         launch->setQrCode(code->url);
         launch->setIdSendToCustomer(code->id);
         launch->setDiscount(me->discountModel);
         auto navigation = platform::NavigationController::make(launch);
         if (auto own = me->navigationController()) {
           own->presentViewController(navigation, true);
         } else {
           me->presentViewController(navigation, true);
         }
       },
       "cashier fixed-amount code"});
}

void MZCashierViewController::pZoomToFullScreen() {
  view()->endEditing(true);
  if (!qrcodeImageUrl) return;
  auto full = std::make_shared<MZQRcodeFullScreenViewController>();
  // Being a child is what keeps the full-screen controller alive after this method returns, since
  // the picture callback holds it weakly.
  addChildViewController(full);
  std::weak_ptr<MZQRcodeFullScreenViewController> weakFull = full;
  // The code is drawn anew for this size instead of enlarging the cell's picture: a view 375
  // points wide asks for 375 - 80 = 295.
  MZQRCodeViewController::shareInstance()->createQRCodeImageWithQRCodeImageUrl(
      *qrcodeImageUrl, false, view()->bounds().width() - 80, 0, [weakFull](std::shared_ptr<platform::Image> picture) {
        if (auto screen = weakFull.lock()) screen->showFullScreenWithQRcode(std::move(picture), MZQRcodeFullScreenViewController::kCaption);
      });
}

void MZCashierViewController::pSaveQrcodeToLocal() {
  if (!qrcodeImageUrl) {
    MZNotificationManager::showNotificationwith(kNoCode);
    return;
  }
  auto made = platform::ScreenRegistry::shared().instantiate(MZQrcodePrintPreviewViewController::kStoryboard,
                                                             MZQrcodePrintPreviewViewController::kIdentifier);
  auto preview = made ? std::dynamic_pointer_cast<MZQrcodePrintPreviewViewController>(*made) : nullptr;
  if (!preview) return platform::logError("no print preview screen");
  // Handed over before the push, because the preview expects its text by the time it loads.
  preview->setQrcodeUrl(*qrcodeImageUrl);
  navigationItem().setBackBarButtonItem(emptyBackItem());
  if (auto navigation = navigationController()) navigation->pushViewController(preview, true);
}

void MZCashierViewController::pPaymentListBtnClick() {
  openPage(MZURLHelper::addTokenToURL(MZURLHelper::paymentListURL()), false);
  setHasUnReadPaymentList(false);
  // The stored flag is cleared along with the mark on the button; otherwise viewWillAppear would
  // read it on the way back and show the mark again.
  platform::UserDefaults::standard().set(MZCashierConstant::getHasUnReadPaymentList(), false);
}

// Without a page nothing changes, not even the back item. The notice and the payment list come
// here with `bridge` false, the discount link with true.
void MZCashierViewController::openPage(const std::optional<std::string>& url, bool bridge) {
  auto page = bridge ? MZWebViewController::webViewWithUrl(url, true) : MZWebViewController::webViewWithUrl(url);
  if (!page) return;
  navigationItem().setBackBarButtonItem(emptyBackItem());
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// --- table

long MZCashierViewController::numberOfRows(platform::TableView&, long section) {
  // Section 1 holds the title, the amount and, while shown, the reason, in that order. cellForRow,
  // amountCell and reasonCell depend on these positions.
  if (section == 0) return 1;
  return showCashierReason ? 3 : 2;
}

std::shared_ptr<platform::TableViewCell> MZCashierViewController::cellForRow(platform::TableView& table,
                                                                             platform::IndexPath indexPath) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<MZCashierViewController>(weak.lock()); };
  if (indexPath.section == 0) {
    auto cell = std::dynamic_pointer_cast<MZCashierZiZhuCell>(table.dequeueReusableCell(MZCashierZiZhuCell::kReuseIdentifier, indexPath));
    if (!cell) return std::make_shared<platform::TableViewCell>();
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    cell->setImageUrl(qrcodeImageUrl, qrcodeImageData);
    cell->setDiscount(discountModel);
    // The handlers are set on each fill and hold the controller weakly: it owns the table, and a
    // strong capture in a cell would close a cycle.
    cell->saveQRcodeLblClicked = [self] {
      if (auto me = self()) me->pSaveQrcodeToLocal();
    };
    cell->imageViewClicked = [self] {
      if (auto me = self()) me->pZoomToFullScreen();
    };
    cell->setDiscountConfirm([self](const std::string& url) {
      if (auto me = self()) me->openPage(url, true);
    });
    return cell;
  }
  if (indexPath.row == 0) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "MZCashierTitleCell");
    cell->textLabel()->setText("设置收款金额");
    cell->setUserInteractionEnabled(false);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<MZCashierDingECell>(table.dequeueReusableCell(MZCashierDingECell::kReuseIdentifier, indexPath));
  if (!cell) return std::make_shared<platform::TableViewCell>();
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  const bool amount = indexPath.row == 1;
  // The amount and the reason share one cell class, so a reused cell may have served the other
  // row. Tag, placeholder, keyboard and text are therefore all set each time.
  cell->setTextFieldTag(amount ? kAmountTag : kReasonTag);
  cell->setTextFieldPlaceholder(amount ? kAmountPlaceholder : kReasonPlaceholder);
  cell->setTextFieldKeyboardType(amount ? platform::KeyboardType::DecimalPad : platform::KeyboardType::Default);
  cell->setTextFieldText(amount ? numberTxtFieldStr : reasonTxtFieldStr_.value_or(""));
  cell->textField()->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(
      std::static_pointer_cast<MZCashierViewController>(shared_from_this())));
  return cell;
}

std::optional<double> MZCashierViewController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  if (indexPath.section == 0) return 300;
  return indexPath.row == 0 ? 44 : 60;
}

// The notice test and the sizes 15 and 39.5 must agree with viewForHeader, which builds its views
// to the same numbers.
std::optional<double> MZCashierViewController::heightForHeader(platform::TableView&, long section) {
  if (section == 0) return noticeViewModel && noticeViewModel->is_show ? MZCashierNoticeView::kHeight : 15;
  return 39.5;
}

std::optional<double> MZCashierViewController::heightForFooter(platform::TableView&, long section) {
  return section == 0 ? 0.5 : 20;
}

std::shared_ptr<platform::View> MZCashierViewController::viewForHeader(platform::TableView& table, long section) {
  if (section == 0) {
    if (noticeViewModel && noticeViewModel->is_show && noticeView) return noticeView;
    // Clears the old title and tap action from the notice view, whose place the plain 15-point
    // spacer takes.
    pHiddenNoticeView();
    return std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), 15));
  }
  auto label = std::make_shared<platform::Label>(platform::Rect(0, 0, table.bounds().width(), 39.5));
  label->setText("或者");
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setTextColor(platform::Color::white(0.6));
  return label;
}

std::shared_ptr<platform::View> MZCashierViewController::viewForFooter(platform::TableView& table, long section) {
  if (section == 0) return nullptr;
  const double width = table.bounds().width();
  auto bar = std::make_shared<platform::View>(platform::Rect(0, 0, width, 20));
  bar->setBackgroundColor(platform::Color::whiteColor());
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, width, 20));
  // The title is read from the flag while the footer is built, so a toggle shows up here after
  // pRefreshDingESection has reloaded the section.
  button->setTitle(std::string(showCashierReason ? kHideReasonTitle : kShowReasonTitle));
  button->titleLabel()->setFont(platform::Font::system(13));
  button->setTitleColor(platform::Color::rgb(0.176, 0.569, 0.933));
  button->setContentHorizontalAlignment(platform::HorizontalAlignment::Right);
  button->setContentEdgeInsets({0, 0, 0, tallScreen() ? 20.0 : 15.0});
  std::weak_ptr<ViewController> weak = weak_from_this();
  button->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = std::static_pointer_cast<MZCashierViewController>(weak.lock())) me->pShowCashierReasonBtnClicked();
  });
  bar->addSubview(button);
  return bar;
}
