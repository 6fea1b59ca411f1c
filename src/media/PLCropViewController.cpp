/*
 * Walks through a list of pictures page by page, stores a result for each and hands the results to
 * the handler at the end. Two crop views take turns: moveTo places the spare one at the target
 * page, slides the strip and swaps the two when the animation finishes, and only then does
 * current_ change. sliding_ holds back further steps in the meantime, and finished_ keeps the
 * handler from being called twice. A result has to be stored before moving forward, since keep
 * relies on cropped_ growing in step with current_.
 */
#include "media/PLCropViewController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

using platform::Rect;

namespace {

std::shared_ptr<platform::Image> bundleImage(const char* name) {
  auto image = platform::ImageCodec::named(name);
  return image ? *image : nullptr;
}

}  // namespace

std::shared_ptr<PLCropViewController> PLCropViewController::initWithImages(Images images, ResultBlock resultBlock) {
  // The constructor is private, so make_shared can't reach it. A shared owner is still required,
  // because viewDidLoad calls shared_from_this.
  std::shared_ptr<PLCropViewController> crop(new PLCropViewController());
  crop->images_ = std::move(images);
  crop->resultBlock_ = std::move(resultBlock);
  // Laid out below the bar: the box is centred in the page a person sees.
  crop->setExtendsUnderTopBars(false);
  return crop;
}

// The float divisions widen to values slightly off the double ones: index 1 gives about
// 0.66666669, so an equality test against 2.0 / 3.0 fails. 3.0 / 4.0 and 3.0 / 2.0 are exact.
double PLCropViewController::cropRatioForIndex(std::int64_t index) {
  switch (index) {
    case 1: return static_cast<double>(2.0f / 3.0f);
    case 2: return 3.0 / 4.0;
    case 3: return static_cast<double>(4.0f / 3.0f);
    case 4: return 3.0 / 2.0;
    case 5: return static_cast<double>(16.0f / 9.0f);
    case 6: return static_cast<double>(16.0f / 5.0f);
    default: return 1;
  }
}

double PLCropViewController::pageWidth() { return view()->bounds().width() + kPageGap; }

std::shared_ptr<PLCropView> PLCropViewController::makePage() {
  auto page = std::make_shared<PLCropView>(Rect(0, 0, view()->bounds().width(), view()->bounds().height()));
  page->setCropRatio(aspectRatio());
  // The crop view's inner scroll view doesn't clip, so without this a wide picture would spill
  // onto the neighbouring page.
  page->setClipsToBounds(true);
  return page;
}

void PLCropViewController::viewDidLoad() {
  updateBottomToolBarIfNeeds();
  view()->setBackgroundColor(platform::Color::black());
  std::weak_ptr<PLCropViewController> weakSelf = std::static_pointer_cast<PLCropViewController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      kGiveUpTitle, platform::BarButtonItem::Style::Plain, [weakSelf](platform::BarButtonItem&) {
        if (auto self = weakSelf.lock()) self->cancel();
      }));
  doneItem_ = std::make_shared<platform::BarButtonItem>(kDoneTitle, platform::BarButtonItem::Style::Plain,
                                                        [weakSelf](platform::BarButtonItem&) {
                                                          auto self = weakSelf.lock();
                                                          if (!self) return;
                                                          // Decided at the tap, by the same test refreshBars
                                                          // uses for the title. An empty list goes straight to
                                                          // done, which answers with an empty result.
                                                          if (self->current_ + 1 < self->images_.size()) {
                                                            self->cropAndGoToNext();
                                                          } else {
                                                            self->done();
                                                          }
                                                        });
  navigationItem().setRightBarButtonItem(doneItem_);

  const auto bounds = view()->bounds();
  // Pages are a gap wider than the screen so neighbouring pictures sit apart while sliding.
  scrollView_ = std::make_shared<platform::ScrollView>(Rect(-kPageGap / 2, bounds.y(), bounds.width() + kPageGap, bounds.height()));
  scrollView_->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // Dragging is off, so a swipe can't move the strip away from the page that current_ names.
  scrollView_->setScrollEnabled(false);
  scrollView_->setContentSize({scrollView_->frame().width() * static_cast<double>(images_.size()), bounds.height()});
  view()->addSubview(scrollView_);

  currentCropView_ = makePage();
  // The strip starts 10 to the left of the screen, so a page placed 10 inside it sits flush with
  // the screen's edge.
  currentCropView_->setFrame(Rect(kPageGap / 2, 0, bounds.width(), bounds.height()));
  scrollView_->addSubview(currentCropView_);
  if (current_ < images_.size()) currentCropView_->setImage(images_[current_]);
  refreshBars();
}

void PLCropViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (auto nav = navigationController(); nav && !toolbarItems().empty()) nav->setToolbarHidden(false);
}

// The toolbar belongs to the navigation controller, so it is hidden again for whichever screen
// follows.
void PLCropViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  if (auto nav = navigationController()) nav->setToolbarHidden(true);
}

bool PLCropViewController::isToolbarHidden() const {
  auto nav = navigationController();
  return !nav || nav->isToolbarHidden();
}

void PLCropViewController::refreshBars() {
  setTitle(std::to_string(current_ + 1) + "/" + std::to_string(images_.size()));
  if (doneItem_) doneItem_->setTitle(current_ + 1 < images_.size() ? kNextTitle : kDoneTitle);
  updateBottomToolBarIfNeeds();
}

// Without skipping, or with fewer than two pictures, no items are set, and viewWillAppear then
// doesn't bring up the toolbar.
void PLCropViewController::updateBottomToolBarIfNeeds() {
  if (!canSkip_ || images_.size() < 2) return;
  std::weak_ptr<PLCropViewController> weakSelf = std::static_pointer_cast<PLCropViewController>(shared_from_this());
  auto arrow = [weakSelf](const char* image, void (PLCropViewController::*step)()) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(0, 0, 20, 20));
    button->setImage(bundleImage(image));
    button->setContentMode(platform::ContentMode::ScaleAspectFit);
    // The controller holds these buttons through its toolbar items, so a strong capture would form
    // a cycle and keep it alive.
    button->addAction(platform::kTouchUpInside, [weakSelf, step](platform::Control&) {
      if (auto self = weakSelf.lock()) ((*self).*step)();
    });
    return std::make_shared<platform::BarButtonItem>(button);
  };
  std::vector<std::shared_ptr<platform::BarButtonItem>> items;
  if (current_ > 0) items.push_back(arrow(kPreviousImage, &PLCropViewController::goToPrevious));
  items.push_back(std::make_shared<platform::BarButtonItem>());  // flexible space
  // Compares pointers, not pixels: skipping stores the original itself and so offers no reset,
  // while a successful crop is a new image.
  if (current_ < cropped_.size() && current_ < images_.size() && cropped_[current_] != images_[current_]) {
    items.push_back(std::make_shared<platform::BarButtonItem>(kResetTitle, platform::BarButtonItem::Style::Plain,
                                                              [weakSelf](platform::BarButtonItem&) {
                                                                if (auto self = weakSelf.lock()) self->resetCurrentImage();
                                                              }));
    items.push_back(std::make_shared<platform::BarButtonItem>());
  }
  if (current_ + 1 < images_.size()) items.push_back(arrow(kNextImage, &PLCropViewController::skipToNext));
  setToolbarItems(std::move(items));
  if (auto nav = navigationController()) nav->setToolbarHidden(false);
}

// Empty until viewDidLoad has made a page. During a slide it still describes the page that is
// leaving.
Rect PLCropViewController::cropRect() const {
  if (!currentCropView_) return {};
  const auto r = currentCropView_->croppedPixelRect();
  return Rect(std::round(r.x()), std::round(r.y()), std::round(r.width()), std::round(r.height()));
}

void PLCropViewController::setCropRect(Rect pixels) {
  if (currentCropView_) currentCropView_->showPixelRect(pixels);
}

// Replaces the result of a picture visited again, otherwise appends. With results for 0 and 1,
// current_ 1 replaces the second and current_ 2 adds a third; a skipped picture without a result
// would shift the later ones.
void PLCropViewController::keep(std::shared_ptr<platform::Image> image) {
  if (current_ < cropped_.size()) {
    cropped_[current_] = std::move(image);
  } else {
    cropped_.push_back(std::move(image));
  }
}

void PLCropViewController::cropImage() {
  if (!currentCropView_) return;
  auto piece = currentCropView_->croppedImage();
  if (piece) keep(std::move(piece));
}

void PLCropViewController::moveTo(std::size_t target, std::shared_ptr<platform::Image> image) {
  if (!scrollView_) return;
  sliding_ = true;
  if (!nextCropView_) {
    nextCropView_ = makePage();
    scrollView_->addSubview(nextCropView_);
  }
  const double width = pageWidth();
  // On a 320 wide screen a page takes 340, so target 1 lies at 350 in the strip. Scrolling by 340,
  // with the strip itself at -10, brings it to 0 on the screen.
  nextCropView_->setFrame(Rect(static_cast<double>(target) * width + kPageGap / 2, 0, view()->bounds().width(),
                               view()->bounds().height()));
  // The frame has to be set first, because setImage lays out at once and sizes the box from it.
  nextCropView_->setImage(std::move(image));
  std::weak_ptr<PLCropViewController> weakSelf = std::static_pointer_cast<PLCropViewController>(shared_from_this());
  platform::View::animate(
      kSlideDuration, [&] { scrollView_->setContentOffset({static_cast<double>(target) * width, 0}); },
      [weakSelf, target](bool) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The page that left becomes the spare for the next slide, so two pages serve a list of
        // any length.
        std::swap(self->currentCropView_, self->nextCropView_);
        self->current_ = target;
        self->sliding_ = false;
        self->refreshBars();
      });
}

void PLCropViewController::goToNext() {
  if (sliding_ || current_ + 1 >= images_.size()) return;
  moveTo(current_ + 1, images_[current_ + 1]);
}

// Going back shows the stored result, so another crop cuts from the earlier one. Going forward
// starts from the original picture.
void PLCropViewController::goToPrevious() {
  if (sliding_ || current_ == 0 || finished_) return;
  const auto target = current_ - 1;
  moveTo(target, target < cropped_.size() ? cropped_[target] : images_[target]);
}

void PLCropViewController::cropAndGoToNext() {
  // A tap during a slide would crop the page that is leaving.
  if (sliding_ || finished_) return;
  cropImage();
  goToNext();
}

void PLCropViewController::skipToNext() {
  if (sliding_ || finished_ || current_ >= images_.size()) return;
  keep(images_[current_]);
  goToNext();
}

// Changes only what the page shows; the stored result stays until a crop or a skip overwrites it.
void PLCropViewController::resetCurrentImage() {
  if (sliding_ || !currentCropView_ || current_ >= images_.size()) return;
  currentCropView_->setImage(images_[current_]);
}

void PLCropViewController::done() {
  // The screen stays up until its handler dismisses it; a second tap must not answer twice.
  if (sliding_ || finished_) return;
  cropImage();
  // Set before the handler runs, so a handler that calls back into this screen can't trigger a
  // second answer.
  finished_ = true;
  if (resultBlock_) resultBlock_(cropped_, false);
}

// Doesn't wait for a slide to end, unlike done, and passes no list even when some pictures are
// already cropped.
void PLCropViewController::doCancel() {
  if (finished_) return;
  finished_ = true;
  if (resultBlock_) resultBlock_(std::nullopt, true);
}

// Only asks. doCancel runs from the second action; the first carries no handler, so cropping goes
// on unchanged.
void PLCropViewController::cancel() {
  auto alert = std::make_shared<platform::AlertController>("", kGiveUpMessage, platform::AlertController::Style::Alert);
  alert->addAction(std::make_shared<platform::AlertAction>(kGoOnTitle, platform::AlertAction::Style::Cancel));
  std::weak_ptr<PLCropViewController> weakSelf = std::static_pointer_cast<PLCropViewController>(shared_from_this());
  alert->addAction(std::make_shared<platform::AlertAction>(kGiveUpTitle, platform::AlertAction::Style::Default,
                                                           [weakSelf](platform::AlertAction&) {
                                                             if (auto self = weakSelf.lock()) self->doCancel();
                                                           }));
  presentViewController(alert, true);
}
