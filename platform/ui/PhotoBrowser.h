#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace platform {

class PhotoBrowser;

// One photo of a browser: a picture in memory or the address to load it from.
struct BrowserPhoto {
  std::shared_ptr<Image> image;
  std::optional<std::string> url;
  static BrowserPhoto withImage(std::shared_ptr<Image> image) { return {std::move(image), std::nullopt}; }
  static BrowserPhoto withURL(std::string url) { return {nullptr, std::move(url)}; }
};

class PhotoBrowserDelegate {
 public:
  virtual ~PhotoBrowserDelegate() = default;
  virtual std::size_t numberOfPhotosInPhotoBrowser(PhotoBrowser&) = 0;
  virtual std::optional<BrowserPhoto> photoBrowserPhotoAtIndex(PhotoBrowser&, std::size_t index) = 0;
  // The action button on the photo shown; in delete mode this is the host's deletion.
  virtual void photoBrowserActionButtonPressedForPhotoAtIndex(PhotoBrowser&, std::size_t index) { (void)index; }
  // The small photo of the grid; nothing shows the grid's placeholder.
  virtual std::optional<BrowserPhoto> photoBrowserThumbPhotoAtIndex(PhotoBrowser&, std::size_t index) {
    (void)index;
    return std::nullopt;
  }
  virtual void photoBrowserDidDisplayPhotoAtIndex(PhotoBrowser&, std::size_t index) { (void)index; }
};

// A paged photo viewer pushed on a navigation stack. It asks its delegate for the count and each
// photo whenever it shows one, so a deletion by the host shows after `reloadData`. A photo whose
// address fails to load shows the placeholder picture.
class PhotoBrowser : public ViewController {
 public:
  static constexpr const char* kDeleteTitle = "删除";
  // What a reader calls the action item outside delete mode (the phone's share icon).
  static constexpr const char* kShareLabel = "分享";

  explicit PhotoBrowser(std::weak_ptr<PhotoBrowserDelegate> delegate) : delegate_(std::move(delegate)) {}

  bool displayActionButton = false;
  bool deleteMode = false;
  bool zoomPhotosToFill = false;
  bool displayNavArrows = false;
  bool displaySelectionButtons = false;
  // False: a tap on the photo hides the bars and a second shows them.
  bool alwaysShowControls = false;
  // The grid of thumbnails, and whether it shows first.
  bool enableGrid = true;
  bool startOnGrid = false;
  // A vertical swipe on the photo closes the browser.
  bool enableSwipeToDismiss = true;
  std::shared_ptr<Image> placeholder;

  void setCurrentPhotoIndex(std::size_t index);
  std::size_t currentIndex() const { return current_; }
  std::size_t photoCount() const;
  void reloadData();
  // A person's swipe to the next or the previous photo; false at either end.
  bool showNext();
  bool showPrevious();
  void pressActionButton();
  // A tap on the photo: the controls hide or show again (never while they always show).
  void tapPhoto();
  bool controlsHidden() const { return controlsHidden_; }
  // The grid button: the thumbnails, a tap on one shows its photo.
  bool showGrid();
  bool isShowingGrid() const { return showingGrid_; }
  std::optional<BrowserPhoto> thumbAtIndex(std::size_t index);
  void selectGridPhoto(std::size_t index);
  // A person's vertical swipe: closes the browser when allowed.
  bool swipeToDismiss();

  std::shared_ptr<ImageView> imageView() const { return imageView_; }
  std::shared_ptr<BarButtonItem> actionItem() const { return actionItem_; }

  void viewDidLoad() override;

 private:
  void showCurrent();

  std::weak_ptr<PhotoBrowserDelegate> delegate_;
  std::size_t current_ = 0;
  bool controlsHidden_ = false;
  bool showingGrid_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<BarButtonItem> actionItem_;
};

}  // namespace platform
