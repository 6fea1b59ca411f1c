/*
 * Builds the contact area at the foot of a screen and switches it between a phone line and the
 * forum. Both areas are created once in build, which must run before the other methods because
 * they use its views. getConsultWayEnable stores a usable line in consultingInfo, and call later
 * takes the number from there. Closures capture the plain object pointer and check a shared token
 * before using it.
 */
#include "finance/MZWithdrawalContact.h"

#include "finance/MZWithdrawVarloService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBlockAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

void MZWithdrawalContact::build(platform::ViewController& screen, double y) {
  // Held weakly, because the screen owns this object.
  screen_ = screen.weak_from_this();
  const double width = screen.view()->bounds().size.width;
  bbsPhoneView = std::make_shared<platform::View>(platform::Rect(0, y, width, 44));
  callPhoneButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 0, width - 30, 44));
  callPhoneButton->setTitle("客服电话");
  // Both screens lay these on their light backgrounds: a custom button's white title would not show.
  callPhoneButton->setTitleColor(kLinkColor);
  // The token dies with this object, so a closure that finds it gone does not touch the captured
  // pointer.
  std::weak_ptr<bool> alive = alive_;
  callPhoneButton->addAction(platform::kTouchUpInside, [this, alive](platform::Control&) {
    if (alive.lock()) call();
  });
  bbsPhoneView->addSubview(callPhoneButton);
  // Has the same frame as the phone area, so one of the two must be hidden.
  bbsView = std::make_shared<platform::View>(platform::Rect(0, y, width, 44));
  auto hint = std::make_shared<platform::Label>(platform::Rect(15, 0, 150, 44));
  hint->setText("提现遇到问题？");
  bbs1Button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(165, 0, 140, 44));
  bbs1Button->setTitle("去论坛看看");
  bbs1Button->setTitleColor(kLinkColor);
  bbs1Button->addAction(platform::kTouchUpInside, [this, alive](platform::Control&) {
    if (alive.lock()) gotoBBS();
  });
  bbsView->addSubview(hint);
  bbsView->addSubview(bbs1Button);
  screen.view()->addSubview(bbsPhoneView);
  screen.view()->addSubview(bbsView);
  // The forum is shown until a usable line is known.
  showBBSPhoneView(false);
}

void MZWithdrawalContact::getConsultWayEnable() {
  std::weak_ptr<bool> alive = alive_;
  MZWithdrawVarloService::getConsultingInfoWithBlock(
      {[this, alive](platform::Result<std::optional<MZConsultingInfo>> info, PLReplyOrigin) {
         if (!alive.lock()) return;
         if (info && *info && (*info)->is_enable && !(*info)->contact_number.empty()) {
           // Stored before the switch, which takes the button's title from it.
           consultingInfo = **info;
           return showBBSPhoneView(true);
         }
         showBBSPhoneView(false);
       },
       "consulting line"});
}

void MZWithdrawalContact::showBBSPhoneView(bool phone) {
  bbsPhoneView->setHidden(!phone);
  bbsView->setHidden(phone);
  // The service hours replace the general title set in build.
  if (phone && consultingInfo) callPhoneButton->setTitle(consultingInfo->service_hours);
}

void MZWithdrawalContact::call() {
  std::weak_ptr<bool> alive = alive_;
  auto alert = MZBlockAlertView::initWithTitle(
      kCallTitle, "",
      [this, alive](long index) {
        // Only the second button, index 1, goes on to dial.
        if (!alive.lock() || index != 1 || !consultingInfo) return;
        const std::string url = "tel://" + consultingInfo->contact_number;
        auto& application = platform::Application::shared();
        if (application.canOpenURL(url)) {
          application.openURL(url);
          return;
        }
        MZBlockAlertView::initWithTitle(kUnsupported, "", nullptr, "确定", std::nullopt)->show();
      },
      "取消", std::string("确定"));
  alert->setTag(2);
  alert->show();
}

void MZWithdrawalContact::gotoBBS() {
  auto screen = screen_.lock();
  if (!screen || !screen->navigationController()) return;
  // Without a page nothing is pushed.
  if (auto page = MZWebViewController::webViewWithUrl(MZURLHelper::withdrawalForumURL())) {
    screen->navigationController()->pushViewController(page, true);
  }
}
