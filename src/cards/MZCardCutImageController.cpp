/*
 * Shows a photo in a scroll view beneath a card preview and a dark cover with a hole, then cuts
 * out the part seen through the hole. viewDidLoad computes the hole first, since the preview, the
 * cover and the content size derive from it. Panning moves the scroll offset and zooming changes
 * the photo view's frame; the crop works from these two and the hole alone. saveAction writes the
 * cut to the card, calls the callback and goes back to the opener.
 */
#include "cards/MZCardCutImageController.h"

#include <algorithm>
#include <cmath>

#include "cards/MZMemberInfoView.h"
#include "cards/MZPartialTransparentView.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZNotificationManager.h"

namespace {

constexpr const char* kCutDomain = "cards.background";

platform::Error cutError(const std::string& message) {
  return platform::Error{kCutDomain, 1, message};
}

}  // namespace

void MZCardBackToOpener(platform::ViewController& screen) {
  auto navigation = screen.navigationController();
  if (!navigation) return;
  const auto stack = navigation->viewControllers();
  // With five screens on the stack the opener is at index 2. With fewer than three the unsigned
  // subtraction would wrap round, so the call does nothing.
  if (stack.size() < 3) return;
  navigation->popToViewController(stack[stack.size() - 3], true);
}

std::shared_ptr<MZCardCutImageController> MZCardCutImageController::self() {
  return std::static_pointer_cast<MZCardCutImageController>(shared_from_this());
}

platform::Rect MZCardCutImageController::holeFrameFor(platform::Size screen) {
  // On a 320 by 568 screen the hole is 300 by 167, at x 10 and y (568 - 64) * 83 / 504 = 83.
  const double width = screen.width - 20;
  return platform::Rect(10, (screen.height - kBarsHeight) * 83 / 504, width, width * kCardHeight / kCardWidth);
}

platform::Result<platform::Image> MZCardCutImageController::cutUnderHole(const platform::Image& photo,
                                                                         platform::Rect photoFrame,
                                                                         platform::Point offset, platform::Rect hole) {
  // The negated comparisons refuse a NaN size as well as zero and negative ones; the divisions
  // below rely on this.
  if (photo.isEmpty() || !(photoFrame.width() > 0) || !(photoFrame.height() > 0) || !(hole.width() > 0) ||
      !(hole.height() > 0))
    return cutError(kNothingUnderHole);
  // The hole in the photo's own pixels at the current zoom.
  const double kx = photo.pixelWidth() / photoFrame.width();
  const double ky = photo.pixelHeight() / photoFrame.height();
  // Adding the offset gives content coordinates, and subtracting the photo's origin makes them
  // relative to the photo. A photo 1280 pixels wide shown 320 wide has kx 4, so with offset 0 and
  // photo x 0 a hole at x 10 starts at pixel 40.
  const double rx = (hole.x() + offset.x - photoFrame.x()) * kx;
  const double ry = (hole.y() + offset.y - photoFrame.y()) * ky;
  const double rw = hole.width() * kx;
  const double rh = hole.height() * ky;
  // Clamped to the photo and rounded outwards, so that pixels partly under the hole's edge are
  // kept.
  const int x0 = static_cast<int>(std::floor(std::max(0.0, rx)));
  const int y0 = static_cast<int>(std::floor(std::max(0.0, ry)));
  const int x1 = static_cast<int>(std::ceil(std::min<double>(photo.pixelWidth(), rx + rw)));
  const int y1 = static_cast<int>(std::ceil(std::min<double>(photo.pixelHeight(), ry + rh)));
  if (x1 <= x0 || y1 <= y0) return cutError(kNothingUnderHole);
  auto piece = cutImageWithRect(photo, platform::Rect(x0, y0, x1 - x0, y1 - y0));
  if (!piece) return cutError(kNothingUnderHole);
  // 640 * 167 / 300 is 356.27, so the picture is 356 pixels high; the rounding is why the two axes
  // have their own factors.
  const int outHeight = static_cast<int>(std::lround(kCutPixelWidth * kCardHeight / kCardWidth));
  platform::Image out(kCutPixelWidth, outHeight, 1, platform::Color::clear());
  const double fx = kCutPixelWidth / rw;
  const double fy = outHeight / rh;
  platform::Canvas canvas(out);
  // The piece is drawn where it lay in the hole. With rx -80 and rw 1200, x0 is 0 and the piece
  // starts at 80 * 640 / 1200, about 43, leaving a clear strip on the left.
  canvas.drawImage(*piece, platform::Rect((x0 - rx) * fx, (y0 - ry) * fy, (x1 - x0) * fx, (y1 - y0) * fy));
  return out;
}

void MZCardCutImageController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(std::string("裁剪背景"));
  // The hole, the cover and the cut count from below the bars: the view starts there, or the hole
  // would lie 64 points up, close under the bar.
  setExtendsUnderTopBars(false);
  view()->setBackgroundColor(platform::Color::black());
  const auto screen = platform::Screen::main().bounds().size;
  scale = 1;
  scrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, screen.width, screen.height - kBarsHeight));
  scrollView->setScrollDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(self()));
  view()->insertSubview(scrollView, 0);
  setAutomaticallyAdjustsScrollViewInsets(false);
  holeFrame = holeFrameFor(screen);
  // The child indices stack photo, preview and cover from back to front, so the scroll view has to
  // go in first.
  addMemberInfoView(holeFrame);
  addPartialTransparentView(platform::Rect(0, 0, screen.width, screen.height - kBarsHeight));
  showImageViewContent();
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZCardCutImageController::saveAction), kConfirmTitle, std::nullopt, self()));
}

void MZCardCutImageController::addMemberInfoView(platform::Rect frame) {
  infoView = std::make_shared<MZMemberInfoView>();
  infoView->setFrame(frame);
  infoView->useType = 2;
  // Touches must pass through the preview to the scroll view behind it.
  infoView->setUserInteractionEnabled(false);
  infoView->setMemberCard(memberCard);
  view()->insertSubview(infoView, 1);
}

void MZCardCutImageController::addPartialTransparentView(platform::Rect frame) {
  coverView = std::make_shared<MZPartialTransparentView>(frame, holeFrame, platform::Color::rgb(0, 0, 0, 0.8));
  view()->insertSubview(coverView, 2);
}

void MZCardCutImageController::showImageViewContent() {
  const auto screen = platform::Screen::main().bounds().size;
  viewWidth = viewHeight = screen.width;
  if (!needCutImage || needCutImage->isEmpty()) return;
  const auto size = needCutImage->size();
  showingImageHeight = size.height * screen.width / size.width;
  // The height lets the photo's bottom edge scroll up to the hole's bottom. On a 320 by 568 screen
  // a photo shown 480 high gives 480 - 167 + 504 = 817, a range of 313, which brings the bottom
  // from 563 to 250 = 83 + 167. The extra point of width leaves some range sideways.
  scrollView->setContentSize(
      platform::Size(screen.width + 1, showingImageHeight - holeFrame.height() + (screen.height - kBarsHeight)));
  if (!imageViewContent) {
    imageViewContent = std::make_shared<platform::ImageView>(needCutImage);
    imageViewContent->setTag(kImageTag);
    imageViewContent->setBackgroundColor(platform::Color::clear());
    imageViewContent->setContentMode(platform::ContentMode::ScaleAspectFit);
    imageViewContent->setFrame(platform::Rect(0, holeFrame.y(), screen.width, showingImageHeight));
    scrollView->addSubview(imageViewContent);
  }
  scrollView->scrollRectToVisible(scrollView->frame(), false);
}

std::shared_ptr<platform::View> MZCardCutImageController::viewForZoomingInScrollView(platform::ScrollView& scroll) const {
  return scroll.viewWithTag(kImageTag);
}

// Resizes the content for the new zoom and centres the photo in it, less the bars' height.
// viewHeight holds the screen's width: with bounds 504 high, a photo 480 high, width 320 and zoom
// 2, the content is 504 + 960 - 320 - 64 = 1080 high and the photo's y is 60 - 64 = -4.
void MZCardCutImageController::scrollViewDidEndZooming(platform::ScrollView& scroll, platform::View& view, double atScale) {
  scale = atScale;
  const auto bounds = scroll.bounds().size;
  const double contentHeight = bounds.height + showingImageHeight * atScale - viewHeight - kBarsHeight;
  scroll.setContentSize(platform::Size(bounds.width * atScale, contentHeight));
  const auto frame = view.frame();
  view.setFrame(platform::Rect(0, (contentHeight - frame.height()) * 0.5 - kBarsHeight, frame.width(), frame.height()));
}

void MZCardCutImageController::zoomTo(double zoom) {
  if (!scrollView) return;
  auto zoomed = viewForZoomingInScrollView(*scrollView);
  if (!zoomed) return;
  // The new size is taken from the unzoomed width and height, so repeated calls do not compound. A
  // zoom of 3 is held at 2.
  const double s = std::clamp(zoom, kMinZoom, kMaxZoom);
  const auto frame = zoomed->frame();
  zoomed->setFrame(platform::Rect(frame.x(), frame.y(), viewWidth * s, showingImageHeight * s));
  scrollViewDidEndZooming(*scrollView, *zoomed, s);
}

platform::Result<platform::Image> MZCardCutImageController::cutImage(const platform::Image& image) const {
  if (!imageViewContent || !scrollView) return cutError(kNothingUnderHole);
  return cutUnderHole(image, imageViewContent->frame(), scrollView->contentOffset(), holeFrame);
}

void MZCardCutImageController::saveAction() {
  if (!needCutImage || !memberCard) return;
  auto cut = cutImage(*needCutImage);
  // Nothing under the hole: the merchant moves the photo, and the earlier background stays.
  if (!cut) return MZNotificationManager::showNotificationwith(cut.error().message);
  // The card gets the picture before the callback runs, so a callback that redraws from the card
  // finds the new background.
  memberCard->bgImage = std::move(cut).value();
  if (backReloadBG) backReloadBG();
  MZCardBackToOpener(*this);
}
