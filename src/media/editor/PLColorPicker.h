#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// A row of colour dots on a dark panel with an arrow, shown above the control that opened it over
// that control's whole window. A tap on a dot chooses it; any tap closes the picker, which then
// hands its owner the chosen colour or the one it was opened with.
class PLColorPicker : public platform::View {
 public:
  static constexpr long kTagBase = 4660;
  static constexpr double kDot = 30;
  static constexpr double kGap = 10;
  static constexpr double kPanelHeight = 44;
  static constexpr double kArrowSide = 10;
  static constexpr double kShowDuration = 0.2;
  static constexpr double kHideDuration = 0.4;
  static constexpr const char* kMarkImage = "BrummelEditor.bundle/icon_color_choose.png";

  static std::shared_ptr<PLColorPicker> initWithColors(std::vector<platform::Color> colors);

  const std::vector<platform::Color>& colors() const { return colors_; }
  std::optional<platform::Color> selectedColor() const { return selectedColor_; }
  // Marks the first palette dot of that colour, or none.
  void setSelectedColor(std::optional<platform::Color> colour);
  std::int64_t selectedColorIndex() const { return selectedIndex_; }
  void setSelectedColorIndex(std::int64_t index);
  void setSelectedIndex(std::int64_t index, bool dismissAfter);
  std::function<void(std::optional<platform::Color>)> selectionBlock;

  // Nothing happens for a null anchor or one in no window.
  void popFromView(const std::shared_ptr<platform::View>& anchor);
  void dismiss();
  void select(const platform::View& dot);

  std::shared_ptr<platform::View> colorPanel();
  std::shared_ptr<platform::ImageView> selectionMarkView();
  std::shared_ptr<platform::ImageView> arrowImageView();
  std::shared_ptr<platform::View> itemAtIndex(std::int64_t index);
  std::shared_ptr<platform::View> newColorItemWithColorAtIndex(std::int64_t index);
  void changeItem(const std::shared_ptr<platform::View>& item, bool marked);
  // A downward triangle in the panel's colour on a clear ground, at the screen's scale.
  static std::shared_ptr<platform::Image> newArrowImage(platform::Size size);
  static std::shared_ptr<platform::Window> keyWindow();

  static long tagByIndex(std::int64_t index) { return static_cast<long>(index) + kTagBase; }
  static std::int64_t indexByTag(long tag) { return tag - kTagBase; }
  static platform::Color panelColor() { return platform::Color::rgb255(54, 54, 54); }

 private:
  PLColorPicker() : View(platform::Rect()) {}

  std::vector<platform::Color> colors_;
  std::optional<platform::Color> selectedColor_;
  std::int64_t selectedIndex_ = 0;
  std::shared_ptr<platform::View> panel_;
  std::shared_ptr<platform::ImageView> mark_;
  std::shared_ptr<platform::ImageView> arrow_;
  bool closing_ = false;
};
