#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZProductModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"
#include "web/share/PLShareSDKInterface.h"

// Shown over the goods lists after a new item went on sale: eight share channels, the goods page,
// its QR card and "add another". Until the item has loaded, every row and button does nothing.
class MZCreateProductSuccessController : public platform::ViewController, public PLShareSDKShareViewDelegate {
 public:
  static constexpr const char* kStoryboard = "CreateSuccess";
  static constexpr const char* kNavigationIdentifier = "successNavi";
  static constexpr long kSnapshotTag = 21846;
  static constexpr const char* kDefaultError = "服务器请求错误";

  struct Channel {
    const char* title;
    const char* icon;
  };
  static const std::vector<Channel>& channels();

  // What the send-to-customer screen is given for the item.
  struct CustomerMessage {
    std::string customerContent;
    std::string content;
    std::string contentForPeloraUser;
  };
  static CustomerMessage customerMessage(const MZProductModel& item, const std::optional<std::string>& shortUrl);
  // The send-to-customer screen belongs to the chat screens; the program installs how it opens.
  using CustomerOpener =
      std::function<void(const CustomerMessage&, const std::shared_ptr<platform::ViewController>& presenter)>;
  static void setCustomerOpener(CustomerOpener opener);
  static bool hasCustomerOpener();

  static void registerScreens();

  std::string productId;
  std::shared_ptr<MZProductModel> product;
  std::vector<std::string> titleArr;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::TableView> successTableView;
  std::shared_ptr<platform::View> bottomView;
  std::shared_ptr<platform::Button> continueAddBtn;
  std::vector<std::shared_ptr<platform::Button>> shareButtons;

  // The frame of share button i on a view w points wide: two rows of four.
  static platform::Rect shareButtonFrame(std::size_t index, double width);

  void viewDidLoad() override;
  void initTableView();
  void initShareViewUI(const std::shared_ptr<platform::View>& content);
  void getProductInfoByProductID(const std::string& id);
  void dismissViewController();
  void continueAddProduct();
  void previewProduct();
  void showProductQR();
  void shareProduct(std::optional<long> tag);
  void shareProductWithShareTitle(const MZProductModel& item, const std::string& shareTitle,
                                  const std::optional<std::string>& shortUrl);

  // --- PLShareSDKShareViewDelegate
  void showOtherShareView() override;
  void shareToWechatTimelineWithNews() override;
  void getHelp() override;
  void setLoadingHidden(bool hidden) override;
};
