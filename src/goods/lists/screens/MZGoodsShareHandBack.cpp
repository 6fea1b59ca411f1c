/*
 * Carries out the share choices that end in a screen of the app, and builds the texts they need
 * from the item. `open` either pushes the QR screen or presents the send screen. The send screen
 * gets its texts through a function installed with `setSendSetUp`, which has to be in place before
 * `open` runs, or the screen is presented without them.
 */
#include "goods/lists/screens/MZGoodsShareHandBack.h"

#include "chat/MZContentInMessageModel.h"
#include "goods/MZProductQRController.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

namespace {
platform::Hook<void(platform::ViewController&, const MZGoodsShareHandBack::SendContent&)> installed(
    "goods send to customer");
}  // namespace

namespace MZGoodsShareHandBack {

const std::vector<std::string>& sheetChannels() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<std::string> channels{kSendTitle, "微信",   "朋友圈", "QQ好友", "QQ空间",
                                                 "复制链接", "微博", "短信",   kQRTitle};
  return channels;
}

std::string shareUrl(const MZProductModel& product) {
  // A missing `share_url` and an empty one are treated alike.
  return product.share_url && !product.share_url->empty() ? *product.share_url : product.detail_url;
}

std::vector<std::string> pictureUrls(const MZProductModel& product) { return product.pictureUrls(); }

SendContent sendContent(const MZProductModel& product, const std::string& shortUrl) {
  SendContent out;
  out.content = std::to_string(product.num_iid);
  // The title "Tea" with an empty link gives just "【Tea】".
  out.customerContent = "【" + product.title + "】" + shortUrl;
  MZContentInMessageModel card;
  card.link = product.share_url;
  card.desc = product.price;
  card.title = product.title;
  card.cover = product.pic_thumb_url;
  out.contentForPeloraUser = card.toJsonText();
  return out;
}

void setSendSetUp(SendSetUp setUp) { installed.set(std::move(setUp)); }
bool hasSendSetUp() { return installed.installed(); }

void open(platform::ViewController& from, const MZProductModel& product, const std::string& title,
          const std::string& shortUrl) {
  auto& registry = platform::ScreenRegistry::shared();
  // Only the QR title is told apart; any other title goes on to the send screen.
  if (title == kQRTitle) {
    auto made = registry.instantiate(MZProductQRController::kStoryboard, MZProductQRController::kIdentifier);
    auto qr = made ? std::dynamic_pointer_cast<MZProductQRController>(made.value()) : nullptr;
    auto navigation = from.navigationController();
    // Pushing needs a screen of the right type and a caller inside a navigation controller;
    // without either, nothing happens.
    if (!qr || !navigation) return;
    // The QR screen gets its own copy, so it does not depend on how long the caller's item lives.
    qr->productModel = std::make_shared<MZProductModel>(product);
    navigation->pushViewController(qr, true);
    return;
  }
  auto made = registry.instantiate(kSendStoryboard, kSendIdentifier);
  if (!made) {
    platform::logError("no send-to-customer screen: " + made.error().message);
    return;
  }
  std::shared_ptr<platform::ViewController> first = made.value();
  if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(first)) {
    const auto stack = navigation->viewControllers();
    if (!stack.empty()) first = stack.front();
  }
  // The texts go to the navigation's first screen before the presentation starts, while the outer
  // controller is the one presented.
  if (auto setUp = installed.get(); setUp && first) setUp(*first, sendContent(product, shortUrl));
  from.presentViewController(made.value(), true);
}

}  // namespace MZGoodsShareHandBack
