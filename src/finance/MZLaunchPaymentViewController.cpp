/*
 * Shows a collection code with its amount and discount, and lets the shop share it, send it to a
 * customer or save it to the album. The setters may be called before or after the view loads: each
 * stores its value and updates the matching view only if it exists, and viewDidLoad fills the
 * views from what was stored. Code pictures, discounts and album writes arrive through callbacks
 * that hold the screen weakly. Sending to a customer goes through a registered screen, which an
 * installed hook fills with the message.
 */
#include "finance/MZLaunchPaymentViewController.h"

#include <cmath>
#include <cstdio>

#include "account/MZKeyChainController.h"
#include "finance/MZCashierService.h"
#include "finance/MZMoney.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZQRCodeViewController.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"
#include "ui/MZDeviceAccess.h"

namespace {

const platform::Color kAccent = platform::Color::rgb(1.0, 0.314, 0.314);

// One hook serves all instances of this screen. It lets other code fill the send screen without
// this file knowing that screen's type.
platform::Hook<void(platform::ViewController&, const MZLaunchPaymentViewController::SendContent&)> sendSetUp(
    "collection send to customer");

// The cast is unchecked, so `weak` must come from a Screen object. An expired pointer gives null,
// which callers test for.
template <class Screen>
std::shared_ptr<Screen> lockAs(const std::weak_ptr<platform::ViewController>& weak) {
  return std::static_pointer_cast<Screen>(weak.lock());
}

}  // namespace

// Install this before a send is chosen; without it presentSendScreen still shows its screen, but
// with no content handed over.
void MZLaunchPaymentViewController::setSendSetUp(SendSetUp setUp) { sendSetUp.set(std::move(setUp)); }

void MZLaunchPaymentViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZLaunchPaymentViewController>(); });
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The kSendTitle entry is the one shareToCustomer later recognises by its text.
const std::vector<std::string>& MZLaunchPaymentViewController::shareEntries() {
  static const std::vector<std::string> entries = {kSendTitle, "微信", "朋友圈", "微博", "QQ好友", "QQ空间", "复制链接", "短信"};
  return entries;
}

std::string MZLaunchPaymentViewController::moneyText(std::int64_t cents) { return "¥ " + MZMoney::yuanText(cents); }

std::string MZLaunchPaymentViewController::customerMessage(const std::string& shop, const std::string& money,
                                                          const std::string& url) {
  return "【" + shop + "】向你收款" + money + "元" + url;
}

// The formatted text is stored as well as the number, because the share title, the customer
// message and the printed sheet all reuse it.
void MZLaunchPaymentViewController::setMoneyCents(std::int64_t cents) {
  moneyCents = cents;
  moneyTxt = moneyText(cents);
  if (moneyLbl) moneyLbl->setText(moneyTxt);
}

void MZLaunchPaymentViewController::setMoney(double yuan) {
  // std::llround rounds halves away from zero; the product is nudged so 2.675 (2.67499… as a
  // double) still counts as the 2.675 that was written.
  const double scaled = yuan * 100;
  // 1.005 * 100 comes out as 100.49999999999999, which llround alone would take to 100; the added
  // 1e-7 makes it 101. copysign pushes negative amounts away from zero too, so -1.005 gives -101.
  // An infinite or NaN product sets 0.
  setMoneyCents(std::isfinite(scaled) ? std::llround(scaled + std::copysign(1e-7, scaled)) : 0);
}

// The address is stored at once, but the picture comes by callback, so until then any earlier
// picture stays. A null picture changes nothing.
void MZLaunchPaymentViewController::setQrCode(const std::string& url) {
  qrcodeImageUrl = url;
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZQRCodeViewController::shareInstance()->createQRCodeImageWithQRCodeImageUrl(
      url, false, kCodeSize, 0, [weak](std::shared_ptr<platform::Image> picture) {
        auto me = lockAs<MZLaunchPaymentViewController>(weak);
        if (!me || !picture) return;
        me->qrcodeImageData = std::move(picture);
        // The picture may arrive before the view is loaded; it is then only stored, and
        // viewDidLoad puts it in place.
        if (me->qrcodeImageView) me->qrcodeImageView->setImage(me->qrcodeImageData);
      });
}

void MZLaunchPaymentViewController::setDiscount(std::optional<MZCashierDiscountModel> discount) {
  discountModel = std::move(discount);
  if (discountBtn) discountBtn->setDiscount(discountModel);
}

void MZLaunchPaymentViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle(kTitle);
  // The code and its words are laid out from the top of what shows below the bar, so the bar never
  // covers the code's top rows.
  setExtendsUnderTopBars(false);
  // The screen owns the bar item and the buttons whose actions capture this pointer, so a strong
  // one would keep the screen alive in a cycle.
  std::weak_ptr<ViewController> weak = weak_from_this();
  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      kClose, platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto me = lockAs<MZLaunchPaymentViewController>(weak)) me->p_backToParentViewController();
      }));
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));

  auto root = view();
  root->setBackgroundColor(platform::Color::whiteColor());
  const double width = root->bounds().width();
  // Each view below is placed from the bottom edge of the one above it, so a change of kCodeSize
  // or of any height here moves everything that follows. The amount, for example, starts at 30 +
  // kCodeSize + 15.
  qrcodeImageView = std::make_shared<platform::ImageView>(platform::Rect((width - kCodeSize) / 2, 30, kCodeSize, kCodeSize));
  moneyLbl = std::make_shared<platform::Label>(platform::Rect(15, qrcodeImageView->frame().maxY() + 15, width - 30, 30));
  moneyLbl->setTextAlignment(platform::TextAlignment::Center);
  moneyLbl->setFont(platform::Font::system(24));
  detailLbl = std::make_shared<platform::Label>(platform::Rect(15, moneyLbl->frame().maxY() + 5, width - 30, 40));
  detailLbl->setTextAlignment(platform::TextAlignment::Center);
  detailLbl->setNumberOfLines(0);
  detailLbl->setText("请让顾客使用微信扫一扫付款");
  discountBtn = std::make_shared<MZCashierDiscountButton>();
  discountBtn->setFrame(platform::Rect(15, detailLbl->frame().maxY() + 5, width - 30, 30));
  shareToCustomerBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                          platform::Rect(15, discountBtn->frame().maxY() + 20, width - 30, 44));
  shareToCustomerBtn->setTitle(std::string("发送收款码"));
  saveToPhotoGallery_ = std::make_shared<platform::Button>(
      platform::ButtonType::Custom, platform::Rect(15, shareToCustomerBtn->frame().maxY() + 12, width - 30, 44));
  saveToPhotoGallery_->setTitle(std::string("保存收款码到相册"));
  saveToPhotoGallery_->setTitleColor(kAccent);
  for (const auto& subview : std::vector<std::shared_ptr<platform::View>>{qrcodeImageView, moneyLbl, detailLbl, discountBtn,
                                                                          shareToCustomerBtn, saveToPhotoGallery_}) {
    root->addSubview(subview);
  }

  shareToCustomerBtn->setBackgroundColor(kAccent);
  shareToCustomerBtn->layer().setCornerRadius(4);
  saveToPhotoGallery_->layer().setCornerRadius(4);
  saveToPhotoGallery_->layer().setBorderWidth(1);
  saveToPhotoGallery_->layer().setBorderColor(kAccent);
  saveToPhotoGallery_->setTitleColor(kAccent, platform::kStateHighlighted);
  saveToPhotoGallery_->setBackgroundImage(platform::Image::withColor(platform::Color::white(0.784)),
                                          platform::kStateHighlighted);
  shareToCustomerBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = lockAs<MZLaunchPaymentViewController>(weak)) me->shareToCustomer();
  });
  saveToPhotoGallery_->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = lockAs<MZLaunchPaymentViewController>(weak)) me->saveToPhotoGallery();
  });

  // `page` is null both when the screen is gone and when no page could be made, so the single test
  // below also guards the use of `me`.
  discountBtn->confirmBlock = [weak](const std::string& url) {
    auto me = lockAs<MZLaunchPaymentViewController>(weak);
    auto page = me ? MZWebViewController::webViewWithUrl(url, true) : nullptr;
    if (!page) return;
    if (auto navigation = me->navigationController()) navigation->pushViewController(page, true);
  };
  // These calls show what the setters stored before the view existed, so they must come after the
  // views are made. A picture still on its way is set later by the callback of setQrCode.
  discountBtn->setDiscount(discountModel);
  qrcodeImageView->setImage(qrcodeImageData);
  moneyLbl->setText(moneyTxt);
  // The screen, not the view laid out below the bar, decides the extra line.
  if (platform::Screen::main().bounds().height() > 600) detailLbl->setText(detailLbl->text() + "\n ");
}

void MZLaunchPaymentViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Asked on every appearance, so the discount is fetched again when the user returns from a page
  // pushed by the discount button.
  MZCashierService::getDiscountInfoWithResult({[weak](platform::Result<MZCashierDiscountModel> discount) {
                                                 auto me = lockAs<MZLaunchPaymentViewController>(weak);
                                                 if (!me) return;
                                                 if (discount) return me->setDiscount(std::move(*discount));
                                                 // The record kept; the button tells the failure.
                                                 if (me->discountBtn) me->discountBtn->setDiscount(std::nullopt);
                                               },
                                               "collection discount"});
}

// Opens the share sheet with the stored amount and code address; a missing shop name, logo or
// address goes in as an empty text.
void MZLaunchPaymentViewController::shareToCustomer() {
  auto session = MZKeyChainController::sharedInstance();
  const std::string logo = session->fetchTeamLogo().value_or("");
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZShareController::shareInstance().showShareSheetInCashierWithSort(
      shareEntries(), "您需要支付 " + moneyTxt + " 元", session->shopName().value_or("") + "正在向您收款",
      qrcodeImageUrl.value_or(""), logo, logo, std::nullopt,
      [weak](const std::string& channel, const std::string& url) {
        auto me = lockAs<MZLaunchPaymentViewController>(weak);
        // Only the customer entry is handled here; for other channels this callback does nothing.
        // The address sent on is the one the sheet passes back, not the stored qrcodeImageUrl.
        if (me && channel == kSendTitle) me->presentSendScreen(url);
      },
      shared_from_this());
}

// Builds the registered send screen, fills it through the hook and presents it. If the registry
// cannot make it, the failure is logged and nothing is shown.
void MZLaunchPaymentViewController::presentSendScreen(const std::string& url) {
  auto made = platform::ScreenRegistry::shared().instantiate(kSendStoryboard, kSendIdentifier);
  if (!made) {
    platform::logError("no send-to-customer screen: " + made.error().message);
    return;
  }
  // The registry may return a navigation controller around the real screen. The hook needs the
  // screen at the bottom of that stack, while the container itself is what gets presented below.
  std::shared_ptr<platform::ViewController> first = *made;
  if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(first)) {
    const auto stack = navigation->viewControllers();
    if (!stack.empty()) first = stack.front();
  }
  const SendContent content{kSendType,
                            customerMessage(MZKeyChainController::sharedInstance()->shopName().value_or(""), moneyTxt, url),
                            std::to_string(idSendToCustomerInShareSheet)};
  // The content is handed over before presenting, so the screen has it by the time it appears.
  if (auto setUp = sendSetUp.get(); setUp && first) setUp(*first, content);
  presentViewController(*made, true);
}

// Each outcome leads to a short notice and nothing else; this screen stays open.
void MZLaunchPaymentViewController::messageComposeDidFinish(platform::ShareKits::ComposerResult result) {
  switch (result) {
    case platform::ShareKits::ComposerResult::Sent:
      MZNotificationManager::showNotificationwith("发送成功");
      break;
    case platform::ShareKits::ComposerResult::Failed:
      MZNotificationManager::showNotificationwith("发送失败");
      break;
    case platform::ShareKits::ComposerResult::Cancelled:
      MZNotificationManager::showNotificationwith("取消发送");
      break;
  }
}

// Saves one of two pictures. With a code address, a sheet carrying the amount is made afresh for
// the album; without one, the picture already held is saved as it is.
void MZLaunchPaymentViewController::saveToPhotoGallery() {
  // A refused permission shows its own alert and nothing more.
  if (!MZDeviceAccess::checkPhotoPermission()) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Shared by both ways of saving. A failed write is logged even if the screen has gone by then,
  // but the notice needs the screen. The flag passed on means failure, hence !saved.
  auto save = [weak](const platform::Image& picture) {
    platform::PhotoAlbum::shared()->saveImage(picture, [weak](platform::Result<std::filesystem::path> saved) {
      if (!saved) platform::logWarning("collection code: album write failed: " + saved.error().describe());
      if (auto me = lockAs<MZLaunchPaymentViewController>(weak)) me->imageDidFinishSaving(!saved);
    });
  };
  if (!qrcodeImageUrl || qrcodeImageUrl->empty()) {
    // Nothing to print and no picture: the album would get nothing.
    if (!qrcodeImageData) {
      MZNotificationManager::showNotificationwith("二维码为空");
      return;
    }
    return save(*qrcodeImageData);
  }
  // `save` is captured by value, so the callback can still use it after this method has returned.
  MZQRCodeViewController::shareInstance()->createQRCodePrintWithQRCodeImageUrl(
      *qrcodeImageUrl, false, moneyTxt, kSheetWidth, [weak, save](std::shared_ptr<platform::Image> sheet) {
        // A sheet that could not be made is reported like a failed album write, without touching
        // the album.
        if (!sheet) {
          if (auto me = lockAs<MZLaunchPaymentViewController>(weak)) me->imageDidFinishSaving(true);
          return;
        }
        save(*sheet);
      });
}

// Takes true for failure, so a caller holding a success value has to negate it.
void MZLaunchPaymentViewController::imageDidFinishSaving(bool failed) {
  MZNotificationManager::showNotificationwith(failed ? "二维码保存失败" : "二维码保存成功");
}

// Dismisses rather than pops, so the close button fits a screen that was presented, not one pushed
// onto a stack.
void MZLaunchPaymentViewController::p_backToParentViewController() { dismissViewController(true); }
