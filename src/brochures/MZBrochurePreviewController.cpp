/*
 * Shows a brochure's page in a web view and, when editable, a bar of buttons that edit, delete or
 * share it. brochure and editable are set after webViewWithUrl and before the view loads, because
 * viewDidLoad sizes the page and the bar from editable. Two flags steer loading: asked_ holds the
 * first request back until the screen appears, and isFirst is raised at each appearance and
 * lowered by the first request the web view reports. The three actions do nothing while brochure
 * is null.
 */
#include "brochures/MZBrochurePreviewController.h"

#include "brochures/MZBrochureScreens.h"
#include "brochures/MZBrochureService.h"
#include "brochures/MZBrochureSharing.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/WebView.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

std::shared_ptr<MZBrochurePreviewController> MZBrochurePreviewController::webViewWithUrl(
    const std::optional<std::string>& url) {
  if (!url || url->empty()) return nullptr;
  auto screen = std::make_shared<MZBrochurePreviewController>();
  screen->initdataWithUrl(*url, kPushed, false);
  return screen;
}

std::shared_ptr<MZBrochurePreviewController> MZBrochurePreviewController::self() {
  return std::static_pointer_cast<MZBrochurePreviewController>(shared_from_this());
}

void MZBrochurePreviewController::defaultLoadRequest() {
  // Until viewWillAppear sets asked_, a call is dropped; otherwise the page could load once with
  // the view and again on appearance.
  if (asked_) MZWebViewController::defaultLoadRequest();
}

void MZBrochurePreviewController::viewDidLoad() {
  MZWebViewController::viewDidLoad();
  const auto bounds = view()->bounds();
  // Without the bar the height is 0 and the page takes the whole view; in an editable view 600
  // high the bar starts at 560 and the page is 560 high.
  bottomViewHeight = editable ? kBarHeight : 0;
  bottomView = std::make_shared<platform::View>(
      platform::Rect(0, bounds.height() - bottomViewHeight, bounds.width(), bottomViewHeight));
  bottomView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  bottomView->setBackgroundColor(platform::Color::whiteColor());
  bottomView->setHidden(!editable);
  // The page ends where the bar begins: a long page's foot scrolls into view above the buttons,
  // never under them.
  if (auto page = webview()) page->setFrame(platform::Rect(0, 0, bounds.width(), bounds.height() - bottomViewHeight));
  std::weak_ptr<MZBrochurePreviewController> weak = self();
  const double third = bounds.width() / 3;
  const std::pair<const char*, void (MZBrochurePreviewController::*)()> buttons[] = {
      {"编辑", &MZBrochurePreviewController::editAction},
      {"删除", &MZBrochurePreviewController::deleteAction},
      {"分享", &MZBrochurePreviewController::shareAction}};
  // Same order as buttons: entry i receives the button made from entry i, so a change to one array
  // needs the same change to the other.
  std::shared_ptr<platform::Button>* outlets[] = {&editBtn, &deleteBtn, &shareBtn};
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(third * i, 0, third, kBarHeight));
    button->setTitle(std::string(buttons[i].first));
    // A custom button draws its title white by default; on the white bar it is dark grey.
    button->setTitleColor(platform::Color::rgb255(80, 80, 80));
    button->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(240, 240, 240)),
                               platform::kStateHighlighted);
    auto action = buttons[i].second;
    button->addAction(platform::kTouchUpInside, [weak, action](platform::Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    });
    bottomView->addSubview(button);
    *outlets[i] = button;
  }
  view()->addSubview(bottomView);
}

void MZBrochurePreviewController::viewWillAppear(bool animated) {
  MZWebViewController::viewWillAppear(animated);
  // Every appearance shows the brochure as the server has it now, also after an edit.
  isFirst = true;
  // Later appearances reload the page. isFirst is raised before either path, or
  // webViewShouldStartLoadWithRequest would refuse the load.
  if (asked_) return reload();
  asked_ = true;
  defaultLoadRequest();
}

bool MZBrochurePreviewController::webViewShouldStartLoadWithRequest(platform::WebView& webView,
                                                                    const platform::HttpRequest& request,
                                                                    platform::WebViewNavigationType type) {
  // The first request uses up the flag, so a link tapped later is refused until the screen appears
  // again.
  if (!isFirst) return false;
  isFirst = false;
  return MZWebViewController::webViewShouldStartLoadWithRequest(webView, request, type);
}

void MZBrochurePreviewController::webViewDidFinishLoad(platform::WebView& webView) {
  defaultWebViewDidFinishLoad();
  setTitle(webView.stringByEvaluatingJavaScriptFromString("document.title"));
}

void MZBrochurePreviewController::editAction() {
  // pushEditor takes a null brochure as the wish for a new one, so the check keeps this button
  // from starting one. The editor gets the same object, not a copy.
  if (brochure) MZBrochureScreens::pushEditor(*this, brochure);
}

void MZBrochurePreviewController::deleteAction() {
  if (!brochure) return;
  std::weak_ptr<MZBrochurePreviewController> weak = self();
  PLAlertView::showAlertViewWithTitle("", "确定要删除这个宣传册吗", "确定", {"取消"}, [weak](const auto&, long index) {
    auto self = weak.lock();
    // Only answer 1 deletes; the screen may also have gone while the alert was up.
    if (!self || index != 1) return;
    MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    MZBrochureService::deleteBrochureWithModel(
        *self->brochure, {[weak](platform::Result<bool> success) {
                            // The reply may come after the screen is gone: the loading sign and
                            // the notices are handled anyway, and just the pop needs the screen.
                            // An error is a failed call, while false is an answered call that
                            // reports no deletion.
                            MZViewControllerLoader::dismiss();
                            auto self = weak.lock();
                            if (!success) return MZErrorToast::show(success.error(), std::string("服务器请求错误"));
                            if (!*success) return MZNotificationManager::showNotificationwith("宣传册删除失败！");
                            MZNotificationManager::showNotificationwith("删除成功");
                            if (self && self->navigationController()) self->navigationController()->popViewController(true);
                          },
                          "brochure delete"});
  });
}

void MZBrochurePreviewController::shareAction() {
  if (brochure) MZBrochureSharing::showShareSheet(self(), *brochure, MZBrochureSharing::shareTitle(*brochure));
}
