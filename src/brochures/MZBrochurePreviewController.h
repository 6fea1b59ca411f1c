#pragma once

#include <memory>
#include <optional>
#include <string>

#include "brochures/MZBrochureModel.h"
#include "platform/ui/Button.h"
#include "web/MZWebViewController.h"

// A brochure's page inside the app. Opened from the list it has a bottom bar (edit, delete,
// share); opened from the created screen it shows the page only. Only the first request after
// each appearance loads, so links inside the page do not navigate.
class MZBrochurePreviewController : public MZWebViewController {
 public:
  static constexpr const char* kStoryboard = "MZBrochurePreview";
  static constexpr const char* kIdentifier = "MZBrochurePreviewController";
  static constexpr double kBarHeight = 40;

  // Null for a missing or empty address; never a transition, never the script bridge.
  static std::shared_ptr<MZBrochurePreviewController> webViewWithUrl(const std::optional<std::string>& url);

  std::shared_ptr<MZBrochureModel> brochure;
  bool editable = false;
  bool isFirst = false;
  std::shared_ptr<platform::View> bottomView;
  double bottomViewHeight = 0;
  std::shared_ptr<platform::Button> editBtn, deleteBtn, shareBtn;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool webViewShouldStartLoadWithRequest(platform::WebView& webView, const platform::HttpRequest& request,
                                         platform::WebViewNavigationType type) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  // The page is first asked when the screen appears, so one load serves the first appearance.
  void defaultLoadRequest() override;

  void editAction();
  void deleteAction();
  void shareAction();

 private:
  std::shared_ptr<MZBrochurePreviewController> self();
  bool asked_ = false;
};
