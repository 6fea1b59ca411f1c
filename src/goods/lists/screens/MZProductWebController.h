#pragma once

#include <memory>
#include <optional>
#include <string>

#include "goods/lists/MZGoodsPage.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/MZProductModel.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "web/MZWebViewController.h"
#include "web/share/PLShareSDKInterface.h"

// The goods item's public page with a toolbar to act on it: edit, list or delist, set its groups,
// delete; and "推广" to share it. Its list or delist, groups and delete reach the lists as the goods
// item changed event, and so does an edit saved for its item, which the page follows too.
class MZProductWebController : public MZWebViewController,
                               public MZGoodsPage,
                               public PLShareSDKShareViewDelegate {
 public:
  static constexpr const char* kStoryboard = MZGoodsPage::kStoryboard;
  static constexpr const char* kIdentifier = MZGoodsPage::kIdentifier;
  static constexpr double kToolBarHeight = 49;

  static void registerScreens();
  // Null for a missing or empty address.
  static std::shared_ptr<MZProductWebController> webViewWithUrl(const std::optional<std::string>& url);

  void setProductModel(std::optional<MZProductModel> product) override { productModel_ = std::move(product); }
  const std::optional<MZProductModel>& productModel() const { return productModel_; }
  // An edit of the item was saved: the page loads itself again when it is shown.
  bool needRefresh() const { return needRefresh_; }
  const std::string& toShareShortUrl() const { return toShareShortUrl_; }

  const std::shared_ptr<platform::View>& toolBarV() const { return toolBarV_; }
  bool toolBarShown() const { return toolBarHeightCS_ == 0; }
  const std::shared_ptr<platform::Label>& shelfLb() const { return shelfLb_; }
  std::shared_ptr<platform::Button> toolButton(const std::string& title) const;

  void editProductAction();
  void shelfAction();
  void groupProductAction();
  void deleteProductAction();
  void menuShare();
  void cancelButtonPress();
  // --- PLShareSDKShareViewDelegate
  void getHelp() override;
  void showOtherShareView() override;
  void shareToWechatTimelineWithNews() override;
  void setLoadingHidden(bool hidden) override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;

 private:
  bool canChangeGoods() const;
  bool checkSupplierProduct() const;
  void showToolBar(bool shown);
  void refreshShelfButton();
  void setShareItem(bool shown);
  void shareSingle(const std::optional<std::vector<std::string>>& imgUrls);
  // Tells the lists a change of its own item, which the page does not follow as one made elsewhere.
  void tell(MZProductDataManager::ItemChange::Kind kind);
  void followItemChange(const MZProductDataManager::ItemChange& change);

  std::optional<MZProductModel> productModel_;
  bool needRefresh_ = false;
  // The page tells a change of its own; it does not follow it as a change made elsewhere.
  bool telling_ = false;
  platform::Subscriptions subscriptions_;
  std::string toShareShortUrl_;
  std::shared_ptr<platform::View> toolBarV_;
  std::shared_ptr<platform::Label> shelfLb_;
  std::shared_ptr<platform::ImageView> shelfImageView_;
  std::vector<std::shared_ptr<platform::Button>> toolButtons_;
  double toolBarHeightCS_ = -kToolBarHeight;
};
