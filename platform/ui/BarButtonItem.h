#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform {

// An item of a navigation bar or toolbar: a title, an image or a custom view, and an action.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  enum class Style { Plain, Bordered, Done };
  // The system's own items, drawn by the system and named in its language.
  enum class SystemItem { None, Add };
  using Action = std::function<void(BarButtonItem&)>;
  // The system add item's plus: this many points across, its strokes this thick.
  static constexpr double kSystemAddSide = 18;
  static constexpr double kSystemAddWeight = 2;

  BarButtonItem() = default;
  BarButtonItem(std::string title, Style style, Action action) : title_(std::move(title)), style_(style), action_(std::move(action)) {}
  BarButtonItem(std::shared_ptr<Image> image, Style style, Action action)
      : image_(std::move(image)), style_(style), action_(std::move(action)) {}
  explicit BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}
  BarButtonItem(SystemItem item, Action action) : systemItem_(item), action_(std::move(action)) {}
  virtual ~BarButtonItem() = default;

  const std::string& title() const { return title_; }
  void setTitle(std::string t) {
    if (t == title_) return;
    title_ = std::move(t);
    changed();
  }
  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) {
    if (i == image_) return;
    image_ = std::move(i);
    changed();
  }
  SystemItem systemItem() const { return systemItem_; }
  Style style() const { return style_; }
  void setStyle(Style s) { style_ = s; }
  std::shared_ptr<View> customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> v) {
    if (v == customView_) return;
    customView_ = std::move(v);
    changed();
  }
  const Action& action() const { return action_; }
  void setAction(Action a) { action_ = std::move(a); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    changed();
  }
  long tag() const { return tag_; }
  void setTag(long t) { tag_ = t; }
  // The name of an item that shows no words (a system item's icon), given to the button it becomes.
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string l) { accessibilityLabel_ = std::move(l); }
  std::optional<Color> tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> c) { tint_ = c; }
  EdgeInsets imageInsets() const { return imageInsets_; }
  void setImageInsets(EdgeInsets i) { imageInsets_ = i; }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }

  // A person's tap: a custom view that is a control is tapped, otherwise the action runs.
  // Answers false when the item is disabled or has nothing to run.
  bool tap();

  // Told after a change a person sees (title, picture, custom view, enabled), so the bar that shows
  // the item shows the change at once.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  void changed() const {
    if (onChange_) onChange_();
  }

  std::function<void()> onChange_;
  std::string title_;
  std::shared_ptr<Image> image_;
  Style style_ = Style::Plain;
  SystemItem systemItem_ = SystemItem::None;
  std::shared_ptr<View> customView_;
  Action action_;
  bool enabled_ = true;
  long tag_ = 0;
  std::string accessibilityLabel_;
  std::optional<Color> tint_;
  EdgeInsets imageInsets_;
  double width_ = 0;
};

// The view a bar shows for `item`: its custom view, else a button of its words, picture (a system
// item's own drawing) and tag whose tap runs the item's action.
std::shared_ptr<View> makeBarItemView(const std::shared_ptr<BarButtonItem>& item);

}  // namespace platform
