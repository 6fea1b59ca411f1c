#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "marketing/MZMemberOptionItem.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The background chooser of a card being created or edited: a photo from the album or the camera
// (then the crop screen), or one of the platform's colours (then the colour preview). Both ends
// write into `memberCard` (the opener's object), call `backReloadBG` and return to the opener.
class MZCardBGController : public platform::ViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kIdentifier = "cardBg";
  static constexpr const char* kAlbumTitle = "从相册选择";
  static constexpr const char* kCameraTitle = "拍照";
  static constexpr const char* kColorTitle = "选择背景颜色";

  std::shared_ptr<MZMemberCardModel> memberCard;
  std::function<void()> backReloadBG;
  std::shared_ptr<platform::ImageView> bgIV;
  std::vector<mzMemberOptionItem> colorArray;
  std::shared_ptr<platform::Image> cutImage;
  std::shared_ptr<platform::TableView> tableView;

  void setMemberCard(std::shared_ptr<MZMemberCardModel> card) { memberCard = std::move(card); }
  void setBackReloadBG(std::function<void()> block) { backReloadBG = std::move(block); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void getColorsFromServer();
  void showCamera();
  void showAlbum();
  void openCutImage();
  void openPreview();

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  std::shared_ptr<MZCardBGController> self();
};
