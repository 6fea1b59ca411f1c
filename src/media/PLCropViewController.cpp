#include "media/PLCropViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"

using platform::Rect;

std::shared_ptr<PLCropViewController> PLCropViewController::initWithImages(Images images, ResultBlock resultBlock) {
  std::shared_ptr<PLCropViewController> crop(new PLCropViewController());
  crop->images_ = std::move(images);
  crop->resultBlock_ = std::move(resultBlock);
  crop->showCurrent();
  return crop;
}

void PLCropViewController::viewDidLoad() {
  view()->setBackgroundColor(platform::Color::black());
  imageView_ = std::make_shared<platform::ImageView>(view()->bounds());
  imageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  view()->addSubview(imageView_);

  std::weak_ptr<PLCropViewController> weakSelf = std::static_pointer_cast<PLCropViewController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      kGiveUpTitle, platform::BarButtonItem::Style::Plain, [weakSelf](platform::BarButtonItem&) {
        if (auto self = weakSelf.lock()) self->askToGiveUp();
      }));
  doneItem_ = std::make_shared<platform::BarButtonItem>(kDoneTitle, platform::BarButtonItem::Style::Plain,
                                                        [weakSelf](platform::BarButtonItem&) {
                                                          if (auto self = weakSelf.lock()) self->nextOrFinish();
                                                        });
  navigationItem().setRightBarButtonItem(doneItem_);
  showCurrent();
}

void PLCropViewController::showCurrent() {
  const auto& image = current_ < images_.size() ? images_[current_] : nullptr;
  const double w = image ? image->pixelWidth() : 0;
  const double h = image ? image->pixelHeight() : 0;
  const double side = std::min(w, h / aspectRatio());
  cropRect_ = Rect(std::floor((w - side) / 2), std::floor((h - side * aspectRatio()) / 2), side, side * aspectRatio());
  if (imageView_) imageView_->setImage(image);
  if (doneItem_) doneItem_->setTitle(current_ + 1 >= images_.size() ? kDoneTitle : kNextTitle);
}

void PLCropViewController::setCropRect(Rect pixels) {
  const auto& image = current_ < images_.size() ? images_[current_] : nullptr;
  if (!image || image->isEmpty()) return;
  const double w = image->pixelWidth();
  const double h = image->pixelHeight();
  double width = std::clamp(pixels.width(), 1.0, std::min(w, h / aspectRatio()));
  double height = width * aspectRatio();
  double x = std::clamp(pixels.x(), 0.0, w - width);
  double y = std::clamp(pixels.y(), 0.0, h - height);
  cropRect_ = Rect(x, y, width, height);
}

void PLCropViewController::cropCurrent() {
  const auto& image = images_[current_];
  if (!image) return;
  auto piece = image->cropped(static_cast<int>(cropRect_.x()), static_cast<int>(cropRect_.y()),
                              static_cast<int>(std::lround(cropRect_.width())),
                              static_cast<int>(std::lround(cropRect_.height())));
  if (!piece) {
    // An empty picture has nothing to cut; it is handed on as it came rather than dropped.
    platform::logWarning("crop: " + piece.error().describe());
    cropped_.push_back(image);
    return;
  }
  piece->setScale(1);
  cropped_.push_back(std::make_shared<platform::Image>(std::move(*piece)));
}

void PLCropViewController::nextOrFinish() {
  // The screen stays up until its handler dismisses it; a second tap must not answer twice.
  if (finished_) return;
  if (current_ < images_.size()) cropCurrent();
  if (current_ + 1 < images_.size()) {
    ++current_;
    showCurrent();
    return;
  }
  finished_ = true;
  if (resultBlock_) resultBlock_(cropped_, false);
}

void PLCropViewController::askToGiveUp() {
  auto alert = std::make_shared<platform::AlertController>("", kGiveUpMessage, platform::AlertController::Style::Alert);
  alert->addAction(std::make_shared<platform::AlertAction>(kGoOnTitle, platform::AlertAction::Style::Cancel));
  std::weak_ptr<PLCropViewController> weakSelf = std::static_pointer_cast<PLCropViewController>(shared_from_this());
  alert->addAction(std::make_shared<platform::AlertAction>(kGiveUpTitle, platform::AlertAction::Style::Default,
                                                           [weakSelf](platform::AlertAction&) {
                                                             auto self = weakSelf.lock();
                                                             if (!self || self->finished_) return;
                                                             self->finished_ = true;
                                                             if (self->resultBlock_) self->resultBlock_(std::nullopt, true);
                                                           }));
  presentViewController(alert, true);
}
