/*
 * Offers the ways to set a member card's background: a picture from the album or the camera goes
 * on to the cutting screen, a colour to the preview screen. The colours are asked for once, when
 * the view loads, and wait in colorArray until openPreview hands them over; before any reply that
 * array is empty. memberCard and backReloadBG come from outside and are passed on to whichever
 * screen opens next. The small swatch in the colour row is redrawn from memberCard on each
 * appearance.
 */
#include "cards/MZCardBGController.h"

#include "cards/MZCardCutImageController.h"
#include "cards/MZCardPreviewController.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"

std::shared_ptr<MZCardBGController> MZCardBGController::self() {
  return std::static_pointer_cast<MZCardBGController>(shared_from_this());
}

void MZCardBGController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(std::string("卡片背景"));
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  MZMemberCardScreens::setEmptyBackItem(*this);
  auto me = self();
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  view()->addSubview(tableView);
  // Made before the first appearance, as viewWillAppear draws into it at these bounds and
  // cellForRow puts it in the colour row.
  bgIV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 34));
  // Cleared before asking, so that a reply arriving during the call would not be wiped.
  colorArray.clear();
  getColorsFromServer();
}

void MZCardBGController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (!bgIV) return;
  // A missing card or a card without a style falls back to the colour a fresh style model starts
  // with. Reading it on each appearance shows a colour changed on a later screen once the user
  // comes back.
  const auto colour = memberCard && memberCard->membercard_style ? memberCard->membercard_style->background_color_value
                                                                 : MZMemberCardStyleModel{}.background_color_value;
  bgIV->setImage(imageFromColor(MZColorManager::getColorFromColorString(colour), bgIV->bounds().size));
}

void MZCardBGController::getColorsFromServer() {
  std::weak_ptr<MZCardBGController> weak = self();
  // Shared by both kinds of reply. It checks for the screen itself, so the stored branch below
  // needs no check of its own.
  auto take = [weak](const MZMemberOptionModel& model) {
    if (auto me = weak.lock()) me->colorArray = model.colors;
  };
  MZMemberCardService::getMemberCardBgColorListWithResult(
      {[weak, take](platform::Result<MZMemberOptionModel> reply, PLReplyOrigin origin) {
         // A stored reply fills the colours early, and a failed one passes silently; only a reply
         // of another origin may show an error.
         if (origin == PLReplyOrigin::Stored) {
           if (reply) take(*reply);
           return;
         }
         if (!weak.lock()) return;
         // Returning before take leaves colours from a stored reply in place when the request
         // fails.
         if (!reply) return MZErrorToast::show(reply.error(), std::string("服务器请求错误"));
         take(*reply);
       },
       "card background colours"});
}

std::shared_ptr<platform::TableViewCell> MZCardBGController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  // Cells are built afresh, not dequeued, so no accessory is left over from another row.
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Value1);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  if (indexPath.section == 0) {
    cell->textLabel()->setText(std::string(indexPath.row == 0 ? kAlbumTitle : kCameraTitle));
  } else {
    cell->textLabel()->setText(std::string(kColorTitle));
    // There is one swatch view and a view has one parent, so only a single row can carry it.
    cell->setAccessoryView(bgIV);
  }
  return cell;
}

void MZCardBGController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Section 1 is the colour row; in section 0 row 0 is the album, and what is left is the camera.
  if (indexPath.section == 1) return openPreview();
  if (indexPath.row == 0) return showAlbum();
  showCamera();
}

void MZCardBGController::showAlbum() {
  auto picker = PLVelmarImagePicker::initWithViewController(self());
  if (!picker) return;
  std::weak_ptr<MZCardBGController> weak = self();
  // Only the block for the chosen source is set and the other is cleared; showCamera does the
  // reverse.
  picker->setCameraCompletionBlock(nullptr);
  picker->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    auto me = weak.lock();
    // No list or an empty one means nothing was picked, and the earlier cutImage stays.
    if (!me || !assets || assets->empty()) return;
    auto photo = PhotoModel::initWithAsset(assets->back());
    // Two failures end here. Without a model there is an error to log and its message to show; a
    // model without a picture has no error, so a fixed text is shown.
    if (!photo || !(*photo)->photoImage) {
      if (!photo) platform::logWarning("card background from the album: " + photo.error().describe());
      return MZNotificationManager::showNotificationwith(std::string(photo ? "图片读取失败" : photo.error().message));
    }
    // openCutImage reads cutImage, so it has to be stored first.
    me->cutImage = (*photo)->photoImage;
    me->openCutImage();
  });
  // With one pick allowed, the last asset taken above is the only one. The limit is set before the
  // album opens.
  picker->setMaxPickNum(1);
  picker->showAlbum();
}

void MZCardBGController::showCamera() {
  auto picker = PLVelmarImagePicker::initWithViewController(self());
  if (!picker) return;
  std::weak_ptr<MZCardBGController> weak = self();
  picker->setAlbumCompletionBlock(nullptr);
  // The camera hands over a finished image, so the PhotoModel step of the album is not needed; a
  // null image is ignored.
  picker->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> photo) {
    auto me = weak.lock();
    if (!me || !photo) return;
    me->cutImage = std::move(photo);
    me->openCutImage();
  });
  picker->showCamera();
}

void MZCardBGController::openCutImage() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZCardCutImageController::kStoryboard,
                                                            MZCardCutImageController::kIdentifier);
  // Ends up null both when the registry makes no screen and when it makes one of another class;
  // either way nothing is pushed.
  auto screen = made ? std::dynamic_pointer_cast<MZCardCutImageController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!screen || !navigation) return;
  // The fields are filled before the push, so the cutting screen has its picture and card by the
  // time it appears.
  screen->needCutImage = cutImage;
  screen->memberCard = memberCard;
  screen->backReloadBG = backReloadBG;
  navigation->pushViewController(screen, true);
}

void MZCardBGController::openPreview() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZCardPreviewController::kStoryboard,
                                                            MZCardPreviewController::kIdentifier);
  auto screen = made ? std::dynamic_pointer_cast<MZCardPreviewController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!screen || !navigation) return;
  // Hands over the colours as they stand at the tap; a reply that comes later changes this
  // screen's array, not a copy already passed on.
  screen->colorArray = colorArray;
  screen->memberCard = memberCard;
  screen->backReloadBG = backReloadBG;
  navigation->pushViewController(screen, true);
}
