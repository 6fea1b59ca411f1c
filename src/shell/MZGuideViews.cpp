#include "shell/MZGuideViews.h"

#include <chrono>
#include <random>

#include "platform/foundation/RunLoop.h"

namespace {

// The pieces the pages' artwork places; a 320-point design.
std::shared_ptr<platform::ImageView> piece(platform::View& parent, long tag, platform::Rect frame) {
  auto view = std::make_shared<platform::ImageView>(frame);
  view->setTag(tag);
  view->setAlpha(0);
  parent.addSubview(view);
  return view;
}

// Shrinks the piece to its centre, then lets it spring back to its size, opaque.
void pop(const std::shared_ptr<platform::View>& view, double duration, double delay) {
  const auto former = view->frame();
  view->setFrame({former.midX(), former.midY(), 0, 0});
  platform::View::animate(duration, [view, former] {
    view->setAlpha(1);
    view->setFrame(former);
  }, {}, delay);
}

}  // namespace

std::shared_ptr<MZShowcaseView> MZShowcaseView::make(platform::Rect frame) {
  std::shared_ptr<MZShowcaseView> view(new MZShowcaseView(frame));
  for (long tag = 1; tag <= 9; ++tag) {
    piece(*view, tag, {20.0 + static_cast<double>((tag - 1) % 3) * 90, 20.0 + static_cast<double>((tag - 1) / 3) * 90, 60, 60});
  }
  return view;
}

void MZShowcaseView::willMoveToSuperview(platform::View* newSuperview) {
  AutoExtendView::willMoveToSuperview(newSuperview);
  TagArray = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  scheduled_.clear();
  if (!newSuperview) {
    // Transparent again, so a showcase built anew animates again.
    for (long tag : TagArray) {
      if (auto icon = viewWithTag(tag)) icon->setAlpha(0);
    }
    return;
  }
  showNext(0);
}

void MZShowcaseView::showNext(double delay) {
  static thread_local std::mt19937 random{std::random_device{}()};
  while (!TagArray.empty()) {
    const auto index = random() % TagArray.size();
    const long tag = TagArray[index];
    TagArray.erase(TagArray.begin() + static_cast<std::ptrdiff_t>(index));
    if (auto icon = viewWithTag(tag)) pop(icon, 0.2, delay);
    scheduled_.emplace_back(tag, delay);
    delay += 1 / (delay + 10);
  }
}

std::shared_ptr<MZGuidProductView> MZGuidProductView::make(platform::Rect frame, const std::vector<long>& tags) {
  std::shared_ptr<MZGuidProductView> view(new MZGuidProductView(frame));
  for (long tag : tags) piece(*view, tag, {20, 20.0 + static_cast<double>(tag) * 30, 200, 24});
  return view;
}

void MZGuidProductView::willMoveToSuperview(platform::View* newSuperview) {
  AutoExtendView::willMoveToSuperview(newSuperview);
  if (!newSuperview) return;
  delay = 0;
  for (long tag = 1; tag <= 8; ++tag) {
    auto view = viewWithTag(tag);
    if (!view) continue;
    delay += 1 / (delay + 4);
    const bool slides = tag >= 4;
    if (slides) view->setFrame(view->frame().offsetBy(136, 0));
    platform::View::animate(0.3, [view, slides] {
      if (slides) view->setFrame(view->frame().offsetBy(-136, 0));
      view->setAlpha(1);
    }, {}, delay);
  }
}

std::shared_ptr<MZGuidShareView> MZGuidShareView::make(platform::Rect frame) {
  std::shared_ptr<MZGuidShareView> view(new MZGuidShareView(frame));
  view->goodImgView = piece(*view, 0, {110, 20, 100, 100});
  for (long tag = 1; tag <= 5; ++tag) piece(*view, tag, {10.0 + static_cast<double>(tag - 1) * 62, 200, 40, 40});
  return view;
}

void MZGuidShareView::didMoveToWindow() {
  AutoExtendView::didMoveToWindow();
  if (window() && !started_) startAnimation();
}

void MZGuidShareView::startAnimation() {
  started_ = true;
  std::weak_ptr<MZGuidShareView> weak = std::static_pointer_cast<MZGuidShareView>(shared_from_this());
  auto goods = goodImgView;
  platform::View::animate(0.2, [goods] { goods->setAlpha(1); }, [weak](bool) {
    double delay = 0;
    for (long tag = 1; tag <= 5; ++tag) {
      delay += 1 / (delay + 4);
      // Each icon pops once the line to it has been drawn (0.5 s after its start).
      const auto after = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(delay + 0.5));
      platform::RunLoop::main().schedule(after, [weak, tag] {
        if (auto self = weak.lock()) self->animationDidStop(tag);
      });
    }
  });
}

void MZGuidShareView::animationDidStop(long tag) {
  if (auto icon = viewWithTag(tag)) pop(icon, 0.3, 0);
}

std::shared_ptr<AutoExtendView> buildGuideView(long page, platform::Rect frame) {
  switch (page) {
    case 0: return MZShowcaseView::make(frame);
    case 1: return MZGuidProductView::make(frame, {1, 2, 3, 4, 5, 6, 7, 8});
    case 2: return MZGuidShareView::make(frame);
    default: return nullptr;
  }
}
