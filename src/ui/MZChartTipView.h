#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The bubble beside a touched chart point: a date line and one line per shown series, white on
// a bubble picture, sized to its widest line; a tap on it removes it.
class MZChartTipView : public platform::View {
 public:
  struct Item {
    std::string title;
    platform::Font font;
    platform::TextAlignment textAlignment = platform::TextAlignment::Left;
  };
  static constexpr double kLineHeight = 20;
  static constexpr double kPadding = 5;

  // Every line in Helvetica 12, the first centred and the rest left-aligned.
  static std::shared_ptr<MZChartTipView> initWithTitles(const std::vector<std::string>& titles);
  static std::shared_ptr<MZChartTipView> initWithItems(const std::vector<Item>& items);

  void removeView() { removeFromSuperview(); }
  std::vector<std::shared_ptr<platform::Label>> labels() const;

  // Places the tip beside a point at x: right of it with "angleLeft", or left of it with
  // "angleRight" when it would pass `limit`; then at `top`.
  void placeAt(double x, double top, double limit);
  std::shared_ptr<platform::ImageView> backgroundImageView;
  // The bubble picture's name and the cap insets it is stretched with.
  std::string backgroundImageName;
  platform::EdgeInsets backgroundCapInsets;

  MZChartTipView() = default;

 private:
  void build(const std::vector<Item>& items);
};
