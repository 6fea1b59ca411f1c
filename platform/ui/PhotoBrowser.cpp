/*
 * Shows a delegate's photos one at a time, with a title such as "3/10" and an optional action
 * button. The delegate is held weakly and asked afresh for the count and the photo; once it is
 * gone the count is 0 and no picture shows. Paging, grid choice and reloads all end in
 * showCurrent, which shows the photo's own image or loads its url.
 */
#include "platform/ui/PhotoBrowser.h"

#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"

namespace platform {

namespace {

// The system's share icon, drawn here as the system draws it: a tray open at its top with an
// arrow rising out of it, in the bar's tint.
std::shared_ptr<Image> shareIcon() {
  constexpr int kSide = 44;  // 22 points at the screen's scale
  auto icon = std::make_shared<Image>(kSide, kSide, 2);
  const Color ink = Color::systemBlue();
  // Fills a rectangle with both ends included: the first call below covers 9 by 3 pixels.
  auto line = [&icon, ink](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) icon->setPixel(x, y, ink);
    }
  };
  line(8, 18, 16, 20);   // the tray's top, left of the arrow
  line(28, 18, 36, 20);  // and right of it
  line(8, 18, 10, 42);
  line(34, 18, 36, 42);
  line(8, 40, 36, 42);
  line(21, 2, 23, 30);  // the arrow's shaft
  // Each step is one row lower and two pixels wider, from 21..22 at the tip to 14..29 at the last.
  for (int i = 0; i < 8; ++i) line(22 - i - 1, 2 + i, 22 + i, 3 + i);  // and its head
  icon->setName("share");
  return icon;
}

}  // namespace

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
    // Weak, since the browser owns the item that holds this action.
    std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(shared_from_this());
    auto press = [weak](BarButtonItem&) {
      if (auto self = weak.lock()) self->pressActionButton();
    };
    if (deleteMode) {
      // Both modes share one press handler, so the delegate gets the same call for delete and
      // share.
      actionItem_ = std::make_shared<BarButtonItem>(kDeleteTitle, BarButtonItem::Style::Plain, press);
    } else {
      // The phone's action item: its share icon, which a reader calls by what it does.
      actionItem_ = std::make_shared<BarButtonItem>(shareIcon(), BarButtonItem::Style::Plain, press);
      actionItem_->setAccessibilityLabel(kShareLabel);
    }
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
  // The bar belongs to the whole stack, so it is brought back before the screen beneath shows.
  if (controlsHidden_) nav->setNavigationBarHidden(false, false);
  nav->popViewController(true);
  return true;
}

void PhotoBrowser::setCurrentPhotoIndex(std::size_t index) {
  current_ = index;
  // Before loading there is no image view to fill; viewDidLoad shows the stored index.
  if (isViewLoaded()) showCurrent();
}

void PhotoBrowser::reloadData() {
  const std::size_t count = photoCount();
  // With 5 photos left, index 7 becomes 4; with none, the index stays and showCurrent clears the
  // picture.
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
  // Raised before any early return, so a load still running cannot fill a view that has since been
  // cleared.
  ++generation_;
  auto d = delegate_.lock();
  std::optional<BrowserPhoto> photo;
  if (d && current_ < count) photo = d->photoBrowserPhotoAtIndex(*this, current_);
  if (!photo) {
    imageView_->setImage(nullptr);
    return;
  }
  if (d) d->photoBrowserDidDisplayPhotoAtIndex(*this, current_);
  // A photo with neither image nor url also ends here and clears the view.
  if (photo->image || !photo->url) {
    imageView_->setImage(photo->image);
    return;
  }
  imageView_->setImage(placeholder);
  std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(shared_from_this());
  // The number of this showing: if it was 4 and a swipe has made it 5, the late answer is dropped.
  const std::uint64_t asked = generation_;
  ImageLoader::shared()->load(*photo->url, [weak, asked](Result<std::shared_ptr<Image>> image) {
    auto self = weak.lock();
    // A later photo may be showing by now.
    if (!self || self->generation_ != asked) return;
    // A failed load, or one with a null image, leaves the placeholder up.
    self->imageView_->setImage(image && *image ? *image : self->placeholder);
  });
}

}  // namespace platform
