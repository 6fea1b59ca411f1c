/*
 * Runs a goods item's web page together with the toolbar and share item that act on it. An action
 * sends its request first and changes productModel_ only when the server agrees. It then tells the
 * lists through MZProductDataManager, which also calls this page back, so telling_ keeps it from
 * following its own news. Edits made elsewhere arrive by the same event, replace productModel_ and
 * mark the page for a reload at its next appearance. setProductModel only stores the item, so the
 * bar takes it up in viewDidLoad or when the page's own address finishes loading.
 */
#include "goods/lists/screens/MZProductWebController.h"

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "goods/MZProductService.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "goods/lists/screens/MZGoodsEditForm.h"
#include "goods/lists/screens/MZGoodsShareHandBack.h"
#include "goods/lists/screens/MZProductBaseController.h"
#include "goods/lists/screens/MZTagSettingController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/web/WebView.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/share/MZShareController.h"

namespace {
constexpr const char* kServerError = "服务器请求错误";
// The order here is the order of toolButtons_, of kToolPictures and of the actions wired in
// viewDidLoad, so a change must be made in all of them. Entry 1 is only a starting title:
// refreshShelfButton rewrites it once there is an item.
const char* const kToolTitles[] = {"编辑", "下架", "分组", "删除"};
// Each button shows its picture above its title; the shelf button's picture follows the item.
const char* const kToolPictures[] = {"icon_tab_edit", nullptr, "toolbar_group", "toolbar_delete"};
constexpr double kToolTitleTop = 24;
constexpr double kToolPictureSide = 22;
}  // namespace

// Must run before webViewWithUrl, which gets its page from the registry under this same pair of
// names.
void MZProductWebController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZProductWebController>(); });
}

// Also null when the registry has no screen under these names or holds one of another class, so
// callers must check the result even for a good address.
std::shared_ptr<MZProductWebController> MZProductWebController::webViewWithUrl(const std::optional<std::string>& url) {
  if (!url || url->empty()) return nullptr;
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  auto page = made ? std::dynamic_pointer_cast<MZProductWebController>(made.value()) : nullptr;
  if (!page) return nullptr;
  page->initdataWithUrl(*url, kPushed, false);
  return page;
}

// Button 1 answers to both shelf titles whichever it shows now: asking for "上架" finds it while it
// reads "下架". Null for an unknown title, and for every title before loadView has filled
// toolButtons_.
std::shared_ptr<platform::Button> MZProductWebController::toolButton(const std::string& title) const {
  for (std::size_t i = 0; i < toolButtons_.size(); ++i)
    if (toolButtons_[i]->currentTitle() == title || (i == 1 && (title == "上架" || title == "下架"))) return toolButtons_[i];
  return nullptr;
}

// Both halves are needed: the permission alone does not show the bar while no item is set.
bool MZProductWebController::canChangeGoods() const {
  return productModel_ && MZPermissionList::hasPermissionWithFunc(1);
}

void MZProductWebController::loadView() {
  MZWebViewController::loadView();
  const auto bounds = view()->bounds();
  toolBarV_ = std::make_shared<platform::View>(
      platform::Rect(0, bounds.height() - kToolBarHeight, bounds.width(), kToolBarHeight));
  toolBarV_->setBackgroundColor(platform::Color::whiteColor());
  auto border = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), 0.5));
  border->setBackgroundColor(MZColorManager::getColorFromColorString("#D9D9D9"));
  toolBarV_->addSubview(border);
  // Everything in the bar is placed by the width the view has now. At 320 wide each button takes
  // 80, and its picture starts (80 - 22) / 2 = 29 further in, so the second picture lies at x =
  // 109.
  const double width = bounds.width() / 4;
  for (int i = 0; i < 4; ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(width * i, 0, width, kToolBarHeight));
    button->setTitle(kToolTitles[i]);
    button->setTitleColor(MZColorManager::getColorFromColorString("#505050"));
    button->titleLabel()->setFont(platform::Font::system(12));
    // The title sits below the button's picture, which lies 5 to 27 from the top.
    button->setTitleEdgeInsets({kToolTitleTop, 0, 0, 0});
    toolBarV_->addSubview(button);
    toolButtons_.push_back(button);
    auto picture = std::make_shared<platform::ImageView>(
        platform::Rect(width * i + (width - kToolPictureSide) / 2, 5, kToolPictureSide, kToolPictureSide));
    if (kToolPictures[i]) picture->setImage(MZGoodsPicture(kToolPictures[i]));
    toolBarV_->addSubview(picture);
    // The shelf picture is the one kept, because it is the one that changes later. It has no image
    // until refreshShelfButton runs with an item.
    if (i == 1) shelfImageView_ = picture;
  }
  // This is the shelf button's own label and not a second one, so it must be taken after the
  // buttons are made.
  shelfLb_ = toolButtons_[1]->titleLabel();
  view()->addSubview(toolBarV_);
}

void MZProductWebController::viewDidLoad() {
  MZWebViewController::viewDidLoad();
  // The page owns the buttons and they own their handlers. A strong pointer in a handler would
  // close that circle and the page would never be freed.
  std::weak_ptr<MZProductWebController> weak = std::static_pointer_cast<MZProductWebController>(shared_from_this());
  // Turns a member function into a touch handler. The lock holds the page for the whole call, so
  // an action that closes the page still finishes on a live object.
  auto on = [weak](void (MZProductWebController::*action)()) {
    return [weak, action](platform::Control&) {
      if (auto held = weak.lock()) ((*held).*action)();
    };
  };
  toolButtons_[0]->addAction(platform::kTouchUpInside, on(&MZProductWebController::editProductAction));
  toolButtons_[1]->addAction(platform::kTouchUpInside, on(&MZProductWebController::shelfAction));
  toolButtons_[2]->addAction(platform::kTouchUpInside, on(&MZProductWebController::groupProductAction));
  toolButtons_[3]->addAction(platform::kTouchUpInside, on(&MZProductWebController::deleteProductAction));
  // As the first screen of its navigation the page has nothing to go back to, so it brings its own
  // back item, which leads to the dismiss branch of cancelButtonPress.
  if (auto navigation = navigationController(); navigation && navigation->viewControllers().front().get() == this) {
    navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
        MZGoodsPicture("back"), platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
          if (auto held = weak.lock()) held->cancelButtonPress();
        }));
  }
  subscriptions_.add(MZProductDataManager::sharedInstance().observeItemChanged(
      [weak](const MZProductDataManager::ItemChange& change) {
        if (auto held = weak.lock()) held->followItemChange(change);
      }));
  // The bar needs an item and the permission, while sharing needs the item alone: someone who may
  // not change goods can still share from here.
  showToolBar(canChangeGoods());
  refreshShelfButton();
  setShareItem(productModel_.has_value());
}

void MZProductWebController::showToolBar(bool shown) {
  // 0 stands for shown and -49 for hidden. toolBarShown() reads this number and not the view, so
  // the two must change together, and the number is right even before loadView has made the bar.
  toolBarHeightCS_ = shown ? 0 : -kToolBarHeight;
  if (toolBarV_) toolBarV_->setHidden(!shown);
}

void MZProductWebController::refreshShelfButton() {
  // Without an item there is no state to show, and before loadView there are no buttons to write
  // to.
  if (!productModel_ || toolButtons_.size() < 2) return;
  const bool listed = productModel_->is_listing;
  // The button names what a tap will do, not what the item is: a listed item reads "下架", a
  // delisted one "上架".
  toolButtons_[1]->setTitle(listed ? "下架" : "上架");
  shelfImageView_->setImage(MZGoodsPicture(listed ? "icon_bottom_down" : "icon_bottom_up"));
}

void MZProductWebController::setShareItem(bool shown) {
  if (!shown) {
    navigationItem().setRightBarButtonItem(nullptr);
    return;
  }
  std::weak_ptr<MZProductWebController> weak = std::static_pointer_cast<MZProductWebController>(shared_from_this());
  navigationItem().setRightBarButtonItem(
      std::make_shared<platform::BarButtonItem>("推广", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto held = weak.lock()) held->menuShare();
      }));
}

void MZProductWebController::webViewDidFinishLoad(platform::WebView& webView) {
  MZWebViewController::webViewDidFinishLoad(webView);
  // Runs after each finished load, so the bar goes when a link leads away and comes back when the
  // item's own page loads again. The addresses must be equal: any difference counts as another
  // page.
  if (webView.requestURL() == loadUrl()) {
    if (canChangeGoods()) {
      showToolBar(true);
      refreshShelfButton();
      setShareItem(true);
    }
  } else {
    // A link inside the page: the goods actions do not belong to it.
    showToolBar(false);
    setShareItem(false);
  }
}

void MZProductWebController::viewWillAppear(bool animated) {
  MZWebViewController::viewWillAppear(animated);
  if (needRefresh_) reload();
}

void MZProductWebController::followItemChange(const MZProductDataManager::ItemChange& change) {
  // Skipped are the page's own news, changes that are not edits (a removal, for one), and
  // everything once the item is gone, as after a delete.
  if (telling_ || change.kind != MZProductDataManager::ItemChange::Kind::Edited || !productModel_) return;
  // A reply without a list row names no item: the page loads itself again all the same.
  if (change.item && change.item->num_iid != productModel_->num_iid) return;
  // The whole row is replaced, so the next action starts from the new state. The shelf button
  // follows at once, while the web content waits for viewWillAppear.
  if (change.item) productModel_ = *change.item;
  needRefresh_ = true;
  refreshShelfButton();
}

// Sends productModel_ as it stands, so callers change it first and, for a delete, clear it only
// afterwards. The flag covers just what happens before notifyItemChanged returns; an observer
// called later than that would see the page follow its own change.
void MZProductWebController::tell(MZProductDataManager::ItemChange::Kind kind) {
  telling_ = true;
  MZProductDataManager::sharedInstance().notifyItemChanged({kind, productModel_});
  telling_ = false;
}

// True means stop, and the alert is already on screen by then. Both conditions count: a supplier
// item whose item_type is not 0 passes. A missing item gives false, which is why callers test
// productModel_ as well.
bool MZProductWebController::checkSupplierProduct() const {
  if (!productModel_ || !productModel_->is_supplier_item || productModel_->item_type != 0) return false;
  MZShowSupplierAlert(MZProductBaseController::kSupplierMessage);
  return true;
}

void MZProductWebController::editProductAction() {
  if (checkSupplierProduct() || !productModel_) return;
  MZGoodsEditForm::present(*this, MZGoodsEditForm::kEditGoods, std::to_string(productModel_->num_iid));
}

void MZProductWebController::shelfAction() {
  if (checkSupplierProduct() || !productModel_) return;
  std::weak_ptr<MZProductWebController> weak = std::static_pointer_cast<MZProductWebController>(shared_from_this());
  // The wanted state is fixed before the request and the reply stores that value instead of
  // flipping the current one. Two quick taps on a delisted item both ask to list it and it ends up
  // listed; a flip in each reply would leave it shown as delisted.
  const bool listing = !productModel_->is_listing;
  MZProductService::putProduct(std::to_string(productModel_->num_iid), listing,
                               {[weak, listing](platform::Result<bool> done) {
                                  auto self = weak.lock();
                                  // The item can be gone by now although the page is alive: a
                                  // delete that finished in the meantime clears it.
                                  if (!self || !self->productModel_) return;
                                  // A reply that arrived but says false counts as a failure just
                                  // like an error, and leaves the item and the button as they
                                  // were.
                                  if (!done || !done.value()) {
                                    MZErrorToast::show(done, kServerError);
                                    return;
                                  }
                                  // Must come before tell, which sends this very model to the
                                  // lists.
                                  self->productModel_->is_listing = listing;
                                  // The lists move the item to the list it now belongs in.
                                  self->tell(MZProductDataManager::ItemChange::Kind::Edited);
                                  MZServiceEnvironment::showToast(listing ? "商品已上架" : "商品已下架");
                                  self->refreshShelfButton();
                                  self->reload();
                                },
                                "list or delist on the goods page"});
}

// Has no supplier check, unlike the other three toolbar actions, so the groups of a supplier item
// can be set.
void MZProductWebController::groupProductAction() {
  if (!productModel_) return;
  auto made = platform::ScreenRegistry::shared().instantiate(MZTagSettingController::kStoryboard,
                                                             MZTagSettingController::kOneItemIdentifier);
  if (!made) return;
  // The one-item screen is registered inside a navigation controller, so the settings screen is
  // dug out to be filled in, while the outer controller is what gets presented. A bare settings
  // screen is accepted too.
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(made.value());
  auto settings = navigation ? std::dynamic_pointer_cast<MZTagSettingController>(navigation->viewControllers().front())
                             : std::dynamic_pointer_cast<MZTagSettingController>(made.value());
  if (!settings) return;
  // Both fields must be set before presenting: the settings screen reads them in viewDidLoad to
  // choose its titles and first ticks, and again on confirm to choose which request to send.
  settings->theProduct = productModel_;
  settings->productTagType = 1;
  std::weak_ptr<MZProductWebController> weak = std::static_pointer_cast<MZProductWebController>(shared_from_this());
  // Called only after the server has taken the new groups, so nothing is sent from here; the block
  // just brings the page's copy and the lists up to date.
  settings->finishBlock = [weak](const std::vector<MZTagModel>& chosen) {
    auto self = weak.lock();
    if (!self || !self->productModel_) return;
    self->productModel_->item_tags = chosen;
    // The lists show the item's new groups (and a list filtered by a group it left drops it).
    self->tell(MZProductDataManager::ItemChange::Kind::Edited);
  };
  presentViewController(made.value(), true);
}

void MZProductWebController::deleteProductAction() {
  if (checkSupplierProduct() || !productModel_) return;
  std::weak_ptr<MZProductWebController> weak = std::static_pointer_cast<MZProductWebController>(shared_from_this());
  // Fixed when the question is asked, so the confirmed delete concerns the item the user was
  // looking at.
  const std::string id = std::to_string(productModel_->num_iid);
  PLAlertView::showAlertViewWithTitle("", "确定要删除这个商品吗", "取消", {"确定"}, [weak, id](const PLPlatformAlert&, long index) {
    // 0 is the first of the buttons in the list, "确定"; any other index leaves the item alone.
    if (index != 0) return;
    MZProductService::deleteProductById(id, {[weak](platform::Result<bool> done) {
                                              auto self = weak.lock();
                                              if (!self) return;
                                              if (!done || !done.value()) {
                                                MZErrorToast::show(done, kServerError);
                                                return;
                                              }
                                              MZServiceEnvironment::showToast("删除成功");
                                              // The order matters: tell needs the item to name
                                              // what was removed, and clearing it afterwards makes
                                              // the toolbar actions do nothing while the page is
                                              // being popped.
                                              if (self->productModel_) self->tell(MZProductDataManager::ItemChange::Kind::Removed);
                                              self->productModel_.reset();
                                              if (auto navigation = self->navigationController())
                                                navigation->popViewController(true);
                                            },
                                            "delete on the goods page"});
  });
}

void MZProductWebController::menuShare() {
  if (!productModel_) return;
  // A copy, because the callback below can run after productModel_ has changed or been cleared.
  // What is opened then is still the item that was shared.
  const MZProductModel product = *productModel_;
  auto& share = MZShareController::shareInstance();
  std::weak_ptr<MZProductWebController> weak = std::static_pointer_cast<MZProductWebController>(shared_from_this());
  share.showShareSheetWithSort(
      MZGoodsShareHandBack::sheetChannels(), product.title, MZKeyChainController::sharedInstance()->shopName().value_or(""),
      MZGoodsShareHandBack::shareUrl(product), product.pic_url, product.pic_thumb_url,
      MZGoodsShareHandBack::pictureUrls(product),
      [weak, product](const std::string& title, const std::string& link) {
        auto self = weak.lock();
        if (!self) return;
        // The link is kept for the send channel only. Send and QR both go on to a screen of their
        // own; for other channels nothing more is done here.
        if (title == MZGoodsShareHandBack::kSendTitle) self->toShareShortUrl_ = link;
        if (title == MZGoodsShareHandBack::kSendTitle || title == MZGoodsShareHandBack::kQRTitle)
          MZGoodsShareHandBack::open(*self, product, title, link);
      },
      std::static_pointer_cast<platform::ViewController>(shared_from_this()));
}

// The first screen of a navigation closes the whole navigation, a pushed one just steps back.
// Without a navigation nothing happens.
void MZProductWebController::cancelButtonPress() {
  auto navigation = navigationController();
  if (navigation && navigation->viewControllers().front().get() == this) {
    navigation->dismissViewController(true);
  } else if (navigation) {
    navigation->popViewController(true);
  }
}

void MZProductWebController::getHelp() {
  auto navigation = navigationController();
  if (auto page = MZWebViewController::webViewWithUrl(MZURLHelper::shareHelpURL()); page && navigation)
    navigation->pushViewController(page, true);
}

// Shared by the two delegate calls below, which differ only in the pictures: a list of them for
// showOtherShareView, nullopt for the plain news share. The channel is Moments in both cases.
void MZProductWebController::shareSingle(const std::optional<std::vector<std::string>>& imgUrls) {
  if (!productModel_) return;
  const auto& product = *productModel_;
  const std::string shop = MZKeyChainController::sharedInstance()->shopName().value_or("");
  MZShareController::shareInstance().showSingleShareWithShareType(
      MZGoodsShareHandBack::kMoments, product.title, shop, product.title, shop, MZGoodsShareHandBack::shareUrl(product),
      product.pic_url, product.pic_thumb_url, imgUrls, nullptr,
      std::static_pointer_cast<platform::ViewController>(shared_from_this()));
}

void MZProductWebController::showOtherShareView() {
  if (!productModel_) return;
  shareSingle(MZGoodsShareHandBack::pictureUrls(*productModel_));
}

void MZProductWebController::shareToWechatTimelineWithNews() { shareSingle(std::nullopt); }

void MZProductWebController::setLoadingHidden(bool hidden) {
  if (hidden) {
    MZViewControllerLoader::dismiss();
  } else {
    MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  }
}
