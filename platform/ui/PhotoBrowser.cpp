#include "platform/ui/PhotoBrowser.h"

#include "platform/ui/ImageLoader.h"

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
    navigationItem().setRightBarButtonItem(actionItem_);
  }
  showCurrent();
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
