#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/MZMoveNewGoodsImagesView.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/ViewController.h"

// The picture grid of a form with its photo browser: "选择照片" (camera or album), the question
// whether to crop, the crop, a picture opened in the browser and deleted there after a question,
// removed by its cross and moved by a drag. The form keeps its own list of what the pictures stand
// for, in step through `Host`; the grid keeps the thumbnails.
class MZPictureGrid : public MZMoveNewGoodsImagesViewDelegate,
                      public platform::PhotoBrowserDelegate,
                      public std::enable_shared_from_this<MZPictureGrid> {
 public:
  // The form around the grid.
  class Host {
   public:
    virtual ~Host() = default;
    // How many pictures the form's list holds.
    virtual std::size_t pictureCount() const = 0;
    // A picture the grid took, at the end of the list.
    virtual void pictureAdded(const std::shared_ptr<PhotoModel>& photo) = 0;
    virtual void pictureRemoved(std::size_t index) = 0;
    virtual void pictureMoved(std::size_t from, std::size_t to) = 0;
    // After pictures came or went: the form lays itself out again.
    virtual void picturesChanged() = 0;
    virtual std::optional<platform::BrowserPhoto> browserPhoto(std::size_t index) = 0;
  };
  // Asks a question of two answers ("不用了"/"好的" to cropping, "算了"/"确定" to a deletion) the
  // way the form's alerts look.
  using Ask = std::function<void(const std::string& message, const std::string& no, const std::string& yes,
                                 std::function<void()> onYes, std::function<void()> onNo)>;

  static constexpr const char* kCropQuestion = "需要裁剪这些图片吗";
  static constexpr const char* kDeleteQuestion = "确定要删除这张图片吗";

  template <class Form>
  static std::shared_ptr<MZPictureGrid> make(const std::shared_ptr<Form>& form, std::shared_ptr<MZMoveNewGoodsImagesView> view,
                                             std::size_t maxPictures, Ask ask) {
    auto grid = std::shared_ptr<MZPictureGrid>(new MZPictureGrid(form, form, std::move(view), maxPictures, std::move(ask)));
    grid->view->setMoveImagesDelegate(grid);
    grid->view->setMaxCellCount(maxPictures);
    return grid;
  }

  // Takes the pictures in order while the grid has room, each with its thumbnail in the grid.
  void add(const std::vector<std::shared_ptr<PhotoModel>>& photos);
  // Pictures taken here (by the camera, by a crop), each a new picture of its own.
  void addTaken(const std::vector<std::shared_ptr<platform::Image>>& images);
  // Drops a picture from the grid and the form (the browser's delete); the browser, when open,
  // shows what is left and closes when nothing is.
  void removeAt(std::size_t index);

  std::shared_ptr<MZMoveNewGoodsImagesView> view;
  std::shared_ptr<platform::PhotoBrowser> browser;

  void moveNewGoodsImagesViewDidSelectAddBtn(platform::CollectionView&, platform::Button&) override;
  void moveNewGoodsImagesViewDidSelectCloseBtnAt(platform::CollectionView&, platform::IndexPath) override;
  void moveNewGoodsImagesViewDidSelectCellItemAt(platform::CollectionView&, platform::IndexPath) override;
  void moveNewGoodsImagesViewMoveAtIndexPath(platform::CollectionView&, platform::IndexPath, platform::IndexPath) override;
  void moveNewGoodsImagesViewDidChangeAtOlderHeight(platform::CollectionView&, double, double) override;

  std::size_t numberOfPhotosInPhotoBrowser(platform::PhotoBrowser&) override;
  std::optional<platform::BrowserPhoto> photoBrowserPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) override;
  void photoBrowserActionButtonPressedForPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) override;

 private:
  MZPictureGrid(std::weak_ptr<platform::ViewController> screen, std::weak_ptr<Host> host, std::shared_ptr<MZMoveNewGoodsImagesView> view,
                std::size_t maxPictures, Ask ask)
      : view(std::move(view)), screen_(std::move(screen)), host_(std::move(host)), maxPictures_(maxPictures), ask_(std::move(ask)) {}

  PLVelmarImagePicker& picker();
  void showCamera();
  void showAlbum();
  // Asks whether to crop what the camera or the album gave.
  void askToCrop();
  void cropAndAdd(const std::vector<std::shared_ptr<PhotoModel>>& photos);

  std::weak_ptr<platform::ViewController> screen_;
  std::weak_ptr<Host> host_;
  std::size_t maxPictures_;
  Ask ask_;
  std::shared_ptr<PLVelmarImagePicker> picker_;
  std::optional<std::vector<platform::PhotoAsset>> cachedAssets_;
  std::shared_ptr<PhotoModel> cachedPhoto_;
};
