#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class MZAutoCarouselView;

class MZAutoCarouselViewDelegate {
 public:
  virtual ~MZAutoCarouselViewDelegate() = default;
  virtual void autoCarouselView(MZAutoCarouselView& view, unsigned long didClick) {
    (void)view;
    (void)didClick;
  }
};

// A paging picture banner that moves on by itself every five seconds, shows page dots for two
// pictures or more, and reports the index of a tapped picture.
class MZAutoCarouselView : public platform::View, public platform::ScrollViewDelegate {
 public:
  static constexpr double kInterval = 5;
  static constexpr double kPageControlHeight = 15;

  using View::View;
  ~MZAutoCarouselView() override;

  // The view is `frame` made taller by the bottom strip; the pictures fill `frame`'s size.
  static std::shared_ptr<MZAutoCarouselView> initWithFrame(platform::Rect frame, double buttomHeight);

  // Picture addresses: a text beginning with "http" is loaded remotely, any other is a file path.
  // The same addresses in the same order change nothing (page and timer are kept).
  void setImageArr(const std::vector<std::string>& images);
  bool isSameImageUrls(const std::vector<std::string>& images) const;
  // The banner moves on by itself while started, but only with two pictures or more: one picture or
  // none keeps no timer, so a banner with nothing to show next never wakes the program.
  void startTimer();
  void stopTimer();
  // Started and not stopped since, whatever its pictures.
  bool isTimerRunning() const { return timerWanted_; }

  std::shared_ptr<MZAutoCarouselViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MZAutoCarouselViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<platform::PageControl> pageControl() const { return pageControl_; }
  double buttomHeight() const { return buttomHeight_; }
  const std::vector<std::string>& imageUrlArray() const { return imageUrlArray_; }

  void p_changePicToNext();
  void onClickImage();
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

 private:
  void pSetupWithImageArr();
  void runTimerIfWanted();
  void dropTimer();

  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::PageControl> pageControl_;
  platform::Timer timer_;
  bool timerWanted_ = false;
  double buttomHeight_ = 0;
  std::vector<std::string> imageUrlArray_;
  std::weak_ptr<MZAutoCarouselViewDelegate> delegate_;
};
