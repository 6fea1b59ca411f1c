#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "shell/AutoExtendView.h"

// The animated pictures over the guide's three pages. Their pieces are subviews found by tag and
// start transparent; each animation ends with the piece opaque.

// Page 0: nine icons (tags 1 to 9) pop up in random order.
class MZShowcaseView : public AutoExtendView {
 public:
  static std::shared_ptr<MZShowcaseView> make(platform::Rect frame);
  // The tags still to be shown.
  std::vector<long> TagArray;
  // The start delays of the pops, in the order they were scheduled.
  const std::vector<std::pair<long, double>>& scheduled() const { return scheduled_; }

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  using AutoExtendView::AutoExtendView;
  void showNext(double delay);
  std::vector<std::pair<long, double>> scheduled_;
};

// Page 1: pieces (tags 1 to 8) fade in one after another; tags 4 to 8 also slide in from the right.
class MZGuidProductView : public AutoExtendView {
 public:
  static std::shared_ptr<MZGuidProductView> make(platform::Rect frame, const std::vector<long>& tags);
  double delay = 0;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  using AutoExtendView::AutoExtendView;
};

// Page 2: a goods picture, then five share-channel icons (tags 1 to 5) that pop up one by one.
class MZGuidShareView : public AutoExtendView {
 public:
  static std::shared_ptr<MZGuidShareView> make(platform::Rect frame);
  std::shared_ptr<platform::ImageView> goodImgView;
  // Runs the entry: the goods picture fades in over 0.2 s, then each icon pops after its line.
  void startAnimation();
  void animationDidStop(long tag);

 protected:
  void didMoveToWindow() override;

 private:
  using AutoExtendView::AutoExtendView;
  bool started_ = false;
  // The lines from the goods to the icons, in the icons' order.
  std::vector<std::shared_ptr<platform::ImageView>> lines_;
};

// The guide's picture for a page: 0, 1, 2; none for any other page.
std::shared_ptr<AutoExtendView> buildGuideView(long page, platform::Rect frame);
