#include "platform/ui/PhotoBrowser.h"

#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"

namespace platform {

std::size_t PhotoBrowser::photoCount() const {
  auto d = delegate_.lock();
  return d ? d->numberOfPhotosInPhotoBrowser(const_cast<PhotoBrowser&>(*this)) : 0;
}

void PhotoBrowser::viewDidLoad() {
  view()->setBackgroundColor(Color::black());
  imageView_ = std::make_shared<ImageView>(view()->bounds());
  imageView_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  imageView_->setContentMode(zoomPhotosToFill ? ContentMode::ScaleAspectFill : ContentMode::ScaleAspectFit);
  imageView_->setClipsToBounds(true);
  view()->addSubview(imageView_);
  if (displayActionButton) {
    std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(shared_from_this());
    actionItem_ = std::make_shared<BarButtonItem>(deleteMode ? kDeleteTitle : "", BarButtonItem::Style::Plain,
                                                  [weak](BarButtonItem&) {
                                                    if (auto self = weak.lock()) self->pressActionButton();
                                                  });
    // The share icon of the phone's action item: a reader calls it by its role.
    if (!deleteMode) actionItem_->setAccessibilityLabel("action");
    navigationItem().setRightBarButtonItem(actionItem_);
  }
  showingGrid_ = enableGrid && startOnGrid;
  showCurrent();
}

void PhotoBrowser::tapPhoto() {
  if (alwaysShowControls) return;
  controlsHidden_ = !controlsHidden_;
  if (auto nav = navigationController()) nav->setNavigationBarHidden(controlsHidden_, true);
}

bool PhotoBrowser::showGrid() {
  if (!enableGrid) return false;
  showingGrid_ = true;
  return true;
}

std::optional<BrowserPhoto> PhotoBrowser::thumbAtIndex(std::size_t index) {
  auto d = delegate_.lock();
  if (!d || index >= photoCount()) return std::nullopt;
  return d->photoBrowserThumbPhotoAtIndex(*this, index);
}

void PhotoBrowser::selectGridPhoto(std::size_t index) {
  if (!showingGrid_ || index >= photoCount()) return;
  showingGrid_ = false;
  setCurrentPhotoIndex(index);
}

bool PhotoBrowser::swipeToDismiss() {
  if (!enableSwipeToDismiss) return false;
  auto nav = navigationController();
  if (!nav) return false;
  if (controlsHidden_) nav->setNavigationBarHidden(false, false);
  nav->popViewController(true);
  return true;
}

void PhotoBrowser::setCurrentPhotoIndex(std::size_t index) {
  current_ = index;
  if (isViewLoaded()) showCurrent();
}

void PhotoBrowser::reloadData() {
  const std::size_t count = photoCount();
  if (count > 0 && current_ >= count) current_ = count - 1;
  if (isViewLoaded()) showCurrent();
}

bool PhotoBrowser::showNext() {
  if (current_ + 1 >= photoCount()) return false;
  setCurrentPhotoIndex(current_ + 1);
  return true;
}

bool PhotoBrowser::showPrevious() {
  if (current_ == 0) return false;
  setCurrentPhotoIndex(current_ - 1);
  return true;
}

void PhotoBrowser::pressActionButton() {
  if (current_ >= photoCount()) return;
  if (auto d = delegate_.lock()) d->photoBrowserActionButtonPressedForPhotoAtIndex(*this, current_);
}

void PhotoBrowser::showCurrent() {
  const std::size_t count = photoCount();
  setTitle(count == 0 ? std::string() : std::to_string(current_ + 1) + "/" + std::to_string(count));
  ++generation_;
  auto d = delegate_.lock();
  std::optional<BrowserPhoto> photo;
  if (d && current_ < count) photo = d->photoBrowserPhotoAtIndex(*this, current_);
  if (!photo) {
    imageView_->setImage(nullptr);
    return;
  }
  if (d) d->photoBrowserDidDisplayPhotoAtIndex(*this, current_);
  if (photo->image || !photo->url) {
    imageView_->setImage(photo->image);
    return;
  }
  imageView_->setImage(placeholder);
  std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(shared_from_this());
  const std::uint64_t asked = generation_;
  ImageLoader::shared()->load(*photo->url, [weak, asked](Result<std::shared_ptr<Image>> image) {
    auto self = weak.lock();
    // A later photo may be showing by now.
    if (!self || self->generation_ != asked) return;
    self->imageView_->setImage(image && *image ? *image : self->placeholder);
  });
}

}  // namespace platform
