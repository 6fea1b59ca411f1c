/*
 * Turns a market action row into what the user sees: a pushed web page or an alert. actionFromVC
 * picks the record out of the row and hands it on. Web records go through gotoWebViewFromVC, which
 * asks addressForRecord for the final address, while links open theirs unchanged. Pages end in
 * pushPage, which needs the calling screen to sit in a navigation controller.
 */
#include "web/MZServerCustomModelActionTool.h"

#include <vector>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

// webViewWithUrl returns null for an empty address, so a link row without one ends here quietly.
void pushPage(platform::ViewController& from, const std::shared_ptr<MZWebViewController>& page) {
  if (!page) return;
  if (auto navigation = from.navigationController()) navigation->pushViewController(page, true);
}

void showAlert(const MZServerCustomAlertModel& record) {
  std::vector<std::string> others;
  if (record.cancle.name) others.push_back(*record.cancle.name);
  // Either button only closes the alert: no command word has an effect yet.
  PLAlertView::showAlertViewWithTitle("", record.message, record.confirm.name.value_or(""), others,
                                      [](const PLPlatformAlert&, long) {});
}

}  // namespace

std::optional<std::string> MZServerCustomModelActionTool::addressForRecord(const MZServerCustomGotoWebviewModel& record) {
  if (record.detail_url.empty()) return std::nullopt;
  std::string address = record.detail_url;
  const bool ours = MZURLHelper::isPlatformPage(address);
  // Such a page returns before either key is added, so not even the token type parameter reaches
  // it.
  if (!ours && (record.requiresKey("mzv_id") || record.requiresKey("access_token") || record.requiresKey("token"))) {
    platform::logWarning("shell: a page outside the platform is opened without the shop id and token");
    return address;
  }
  if (record.requiresKey("mzv_id")) {
    if (auto team = MZKeyChainController::sharedInstance()->shopId()) {
      address = MZServerCustomGotoWebviewModel::addRequiredKey("mzv_id", std::to_string(*team), address);
    }
  }
  // Both key names lead to one addTokenToURL call, so a record listing both still gets a single
  // access_token.
  if (record.requiresKey("access_token") || record.requiresKey("token")) {
    address = MZURLHelper::addTokenToURL(address).value_or(address);
  }
  return address;
}

void MZServerCustomModelActionTool::gotoWebViewFromVC(platform::ViewController& from,
                                                      const MZServerCustomGotoWebviewModel& record) {
  auto page = MZWebViewController::webViewWithUrl(addressForRecord(record), true);
  if (!page) return;
  // Title and button are set before the push, so the first setRightButtons in viewDidLoad already
  // finds the share button.
  if (record.has_title) page->shareShortTitle = record.webview_title;
  if (record.has_share) page->staticRightBarButtonItemArray = std::vector{page->shareBtnAsRightBarButtonItem()};
  pushPage(from, page);
}

void MZServerCustomModelActionTool::actionFromVC(platform::ViewController& from, const MZServerCustomPageModel& row) {
  const auto kind = row.getToolType();
  // Other kinds leave before the parameters are read, so they do not log the warning below.
  if (kind != kMarketActionGoToWebViewWEB && kind != kMarketActionLink && kind != kMarketActionAlert) return;
  const auto param = row.getToolParam();
  if (std::holds_alternative<std::monostate>(param)) {
    platform::logWarning("shell: the action row \"" + row.tool_title + "\" has no readable parameters");
    return;
  }
  if (const auto* web = std::get_if<MZServerCustomGotoWebviewModel>(&param)) return gotoWebViewFromVC(from, *web);
  if (const auto* link = std::get_if<MZServerCustomLinkModel>(&param)) {
    return pushPage(from, MZWebViewController::webViewWithUrl(link->detail_url, true));
  }
  if (const auto* alert = std::get_if<MZServerCustomAlertModel>(&param)) showAlert(*alert);
}
