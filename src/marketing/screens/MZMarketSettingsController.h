#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "marketing/MZMarketModels.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class MZMarketFontSheet;
class MZUploadImageTool;
class MZUpLoadImageViewWidget;

// The look of a tool's buyer page: the text colour and the cover, over a small preview. Each change
// is sent at once; the last good record is kept per shop and tool and shown first.
class MZMarketSettingsController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::ActionSheetDelegate {
 public:
  static constexpr const char* kIdentifier = "settings";
  static constexpr long kCoverSheetTag = 333;

  std::int32_t marketType = kMarketGift;

  std::shared_ptr<platform::TableView> settingsTableView;
  std::shared_ptr<platform::ImageView> bgImageView, avatarImageView, pieImageView;
  std::shared_ptr<platform::Label> saidLabel, hintLabel;
  std::shared_ptr<MZMarketFontSheet> fontSheet;
  std::string resourceUrl;
  std::shared_ptr<platform::Image> toUploadImage;
  MZMarketSettingsModel settingsModel;
  std::string cacheKey;  // the tool's prefix; the shop is added when the cache is used
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void getSettingsData();
  void showFontSheet();
  void showCoverSheet();
  void uploadCover(const std::shared_ptr<platform::Image>& image);
  void saveCover();
  void saveCache();
  void cancelAction();
  void saveAction();
  // "<prefix>/<team id>", empty without a shop.
  std::string shopCacheKey() const;
  // The wish page's picture by screen width: none above 415 points.
  static std::optional<std::string> wishPicture(double width);
  // The wish avatar's x: centred, one point to the left up to 380 points.
  static double wishAvatarX(double width, double avatarWidth);
  static void drainCacheWrites();

  long numberOfRows(platform::TableView&, long) override { return 2; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override {
    return indexPath.row == 0 ? 80 : 52;
  }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

 private:
  void applyTextColor();
  void showCover();
  std::optional<MZMarketSettingsModel> cached_;  // the last good record, kept through a failed read
};
