/*
 * Builds a text bubble from a list of lines and places it to one side of a given x. Both factories
 * end in build, which measures the lines, fixes the bubble's size and adds one label per line over
 * the background picture. placeAt runs afterwards, because it uses the measured width to pick the
 * side and only then chooses the picture that goes with it.
 */
#include "ui/MZChartTipView.h"

#include <algorithm>

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/TapGestureRecognizer.h"

std::shared_ptr<MZChartTipView> MZChartTipView::initWithTitles(const std::vector<std::string>& titles) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    items.push_back({titles[i], platform::Font::named("Helvetica", 12),
                     i == 0 ? platform::TextAlignment::Center : platform::TextAlignment::Left});
  }
  return initWithItems(items);
}

std::shared_ptr<MZChartTipView> MZChartTipView::initWithItems(const std::vector<Item>& items) {
  auto tip = std::make_shared<MZChartTipView>();
  tip->build(items);
  return tip;
}

void MZChartTipView::build(const std::vector<Item>& items) {
  backgroundImageView = std::make_shared<platform::ImageView>();
  // Added before the labels so that the picture lies behind the text.
  addSubview(backgroundImageView);
  double widest = 0;
  for (const auto& item : items) widest = std::max(widest, platform::FontMetrics::width(item.title, item.font));
  const auto origin = frame().origin;
  // Three lines, the widest measuring 80, give a bubble 90 by 60: padding of 5 on each side and 20
  // per line. The labels share the widest width, so a centred line is centred over the whole text.
  setFrame(platform::Rect(origin.x, origin.y, widest + 2 * kPadding, kLineHeight * static_cast<double>(items.size())));
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto label = std::make_shared<platform::Label>(
        platform::Rect(kPadding, kLineHeight * static_cast<double>(i), widest, kLineHeight));
    label->setNumberOfLines(0);
    label->setTextAlignment(items[i].textAlignment);
    label->setFont(items[i].font);
    label->setText(items[i].title);
    label->setTextColor(platform::Color::whiteColor());
    addSubview(label);
  }
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // The tip owns the gesture, so the action holds it weakly to avoid a cycle. The pointer is
  // usable because initWithItems made the tip with make_shared before calling build.
  std::weak_ptr<View> weak = weak_from_this();
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto tip = weak.lock()) tip->removeFromSuperview();
  });
  addGestureRecognizer(tap);
  backgroundImageView->setFrame(frame());
}

std::vector<std::shared_ptr<platform::Label>> MZChartTipView::labels() const {
  std::vector<std::shared_ptr<platform::Label>> out;
  for (const auto& v : subviews()) {
    // The cast passes over the background picture; the labels come out in the order of the
    // subviews.
    if (auto label = std::dynamic_pointer_cast<platform::Label>(v)) out.push_back(label);
  }
  return out;
}

void MZChartTipView::placeAt(double x, double top, double limit) {
  const double width = frame().width();
  double left = 0;
  // A tip 90 wide with limit 320 goes to the right of x 100, at 101. At x 280 it would reach 370,
  // so it goes to the left at 189 and ends at 279. Either way a gap of 1 stays between tip and
  // point, and the 2 and 6 in the insets trade places with the side.
  if (x + width > limit) {
    left = x - width - 1;
    backgroundImageName = "angleRight";
    backgroundCapInsets = {13, 2, 2, 6};
  } else {
    left = x + 1;
    backgroundImageName = "angleLeft";
    backgroundCapInsets = {13, 6, 2, 2};
  }
  // Stretched between its caps: the pointer and the corners keep their shape at any size.
  auto picture = platform::ImageCodec::named(backgroundImageName);
  // When the name yields no picture the background is cleared, so the picture from an earlier
  // placement does not remain.
  backgroundImageView->setImage(picture && *picture ? (*picture)->resizable(backgroundCapInsets) : nullptr);
  setFrame(platform::Rect(left, top, width, frame().height()));
}
