/*
 * Shows pictures side by side in a paging scroll view and moves on by a repeating timer.
 * initWithFrame builds the child views, and setImageArr fills them and decides anew whether the
 * timer should run. Timer, finger and page dots share no page counter: the current page is worked
 * out from the scroll offset each time. The wish to run is stored apart from the timer itself, so
 * starting before the pictures arrive still works.
 */
#include "ui/MZAutoCarouselView.h"

#include <chrono>
#include <cstdint>

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/MZColorManager.h"

using namespace platform;

MZAutoCarouselView::~MZAutoCarouselView() { timer_.invalidate(); }

// Use this rather than the bare constructor: the scroll view and page dots are made only here, and
// the other methods use them without a check.
std::shared_ptr<MZAutoCarouselView> MZAutoCarouselView::initWithFrame(Rect frame, double buttomHeight) {
  const double w = frame.width(), h = frame.height();
  auto banner = std::make_shared<MZAutoCarouselView>(Rect(frame.x(), frame.y(), w, h + buttomHeight));
  banner->buttomHeight_ = buttomHeight;
  banner->setBackgroundColor(Color::clear());

  auto scroll = std::make_shared<ScrollView>(Rect());
  scroll->setContentSize({0, 0});
  scroll->setPagingEnabled(true);
  scroll->setClipsToBounds(true);  // the pictures beside the one in view stay inside the banner
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setScrollDelegate(std::static_pointer_cast<ScrollViewDelegate>(banner));
  banner->scrollView_ = scroll;
  banner->addSubview(scroll);

  auto dots = std::make_shared<PageControl>(Rect(0, h - kPageControlHeight, w, kPageControlHeight));
  dots->setNumberOfPages(0);
  dots->setCurrentPage(0);
  dots->setPageIndicatorTintColor(Color::white(1, 0.5));
  dots->setCurrentPageIndicatorTintColor(Color::white(1, 0.8));
  dots->setHidden(true);
  banner->pageControl_ = dots;
  banner->addSubview(dots);

  if (buttomHeight != 0) {
    // Hairlines along the lower and upper edge of the picture area, drawn only when there is a
    // bottom strip.
    for (const Rect& r : {Rect(0, h - 0.5, w, 0.5), Rect(0, 0, w, 0.5)}) {
      auto line = std::make_shared<Layer>();
      line->setFrame(r);
      line->setBackgroundColor(Color::rgb255(232, 233, 235));
      banner->layer().addSublayer(line);
    }
  }

  auto tap = std::make_shared<TapGestureRecognizer>();
  // The banner owns the scroll view that carries this recogniser, so a strong capture would close
  // an ownership cycle and keep the banner alive.
  std::weak_ptr<MZAutoCarouselView> weak = banner;
  tap->addAction([weak](GestureRecognizer&) {
    if (auto self = weak.lock()) self->onClickImage();
  });
  scroll->addGestureRecognizer(tap);
  return banner;
}

bool MZAutoCarouselView::isSameImageUrls(const std::vector<std::string>& images) const { return images == imageUrlArray_; }

void MZAutoCarouselView::setImageArr(const std::vector<std::string>& images) {
  if (isSameImageUrls(images)) return;
  imageUrlArray_ = images;
  pSetupWithImageArr();
}

void MZAutoCarouselView::pSetupWithImageArr() {
  const auto n = static_cast<long>(imageUrlArray_.size());
  const double W = frame().width();
  const double H = frame().height() - buttomHeight_;
  scrollView_->setFrame(Rect(0, 0, W, H));
  // Three pictures on a 320 wide banner make 960; p_changePicToNext reads this width to know where
  // the list ends.
  scrollView_->setContentSize({static_cast<double>(n) * W, H});
  if (n < 2) {
    pageControl_->setHidden(true);
  } else {
    pageControl_->setNumberOfPages(n);
    pageControl_->setHidden(false);
  }
  while (!scrollView_->subviews().empty()) scrollView_->subviews().back()->removeFromSuperview();
  for (long i = 0; i < n; ++i) {
    auto picture = std::make_shared<ImageView>(Rect(static_cast<double>(i) * W, 0, W, H));
    picture->setContentMode(ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    const std::string& source = imageUrlArray_[static_cast<std::size_t>(i)];
    // Matches only at the start of the text. A file that cannot be read leaves its page blank but
    // in place, so page numbers still match the address list.
    if (source.rfind("http", 0) == 0) {
      picture->setImageWithURL(source, MZColorManager::imageForDefaultImage());
    } else if (auto local = ImageCodec::readFile(source); local.ok()) {
      picture->setImage(std::make_shared<Image>(std::move(*local)));
    }
    scrollView_->addSubview(picture);
  }
  // The new list may have crossed the two-picture limit in either direction, so the timer is
  // started or dropped to suit.
  runTimerIfWanted();
}

void MZAutoCarouselView::startTimer() {
  timerWanted_ = true;
  // Without this a second start would keep the running timer; dropping it gives a full interval
  // from now.
  dropTimer();
  runTimerIfWanted();
}

void MZAutoCarouselView::dropTimer() {
  timer_.invalidate();
  timer_ = Timer();
}

void MZAutoCarouselView::runTimerIfWanted() {
  if (!timerWanted_ || imageUrlArray_.size() < 2) {
    dropTimer();
    return;
  }
  if (timer_.isValid()) return;  // a rebuilt list keeps the running timer's beat
  // The timer holds the banner weakly: a banner dropped without stopping simply stops moving.
  std::weak_ptr<MZAutoCarouselView> weak = std::static_pointer_cast<MZAutoCarouselView>(shared_from_this());
  timer_ = RunLoop::main().schedule(
      std::chrono::seconds(static_cast<int>(kInterval)),
      [weak] {
        if (auto self = weak.lock()) self->p_changePicToNext();
      },
      true);
}

void MZAutoCarouselView::stopTimer() {
  // Must be cleared as well as the timer, or the next setImageArr would start it again.
  timerWanted_ = false;
  dropTimer();
}

void MZAutoCarouselView::p_changePicToNext() {
  const double W = frame().width();
  if (W <= 0) return;
  const double C = scrollView_->contentSize().width;
  const double X = scrollView_->contentOffset().x;
  // Cutting X / W to a whole page realigns a half-scrolled banner. With width 320 and content 960,
  // offset 330 goes to 640, and 640 would go to 960, which is not below the content width, so it
  // returns to 0.
  const double next = W + W * static_cast<double>(static_cast<std::int32_t>(X / W));
  scrollView_->setContentOffset(next < C ? Point{next, 0} : Point{0, 0}, true);
}

void MZAutoCarouselView::scrollViewDidScroll(ScrollView& scroll) {
  const double W = frame().width();
  if (W <= 0) return;
  // The division is cut, not rounded, so at width 320 an offset of 639 still shows page 1.
  pageControl_->setCurrentPage(static_cast<std::int32_t>(scroll.contentOffset().x / W));
}

void MZAutoCarouselView::onClickImage() {
  const double W = frame().width();
  const double X = scrollView_->contentOffset().x;
  // The sign is tested first because an offset pulled past the left edge is negative, and
  // converting a double of -1 or less to unsigned is undefined.
  const unsigned long page = W > 0 && X > 0 ? static_cast<unsigned long>(X / W) : 0;
  // The local shared pointer keeps the delegate alive until its callback returns.
  if (auto d = delegate()) d->autoCarouselView(*this, page);
}
