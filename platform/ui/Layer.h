#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {

// What a view draws besides its content: rounded corners, border, shadow, extra sublayers
// (hairlines, fills) and a mask. A view owns one; sublayers are drawn over the view's own
// content and under its subviews.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  Layer() = default;
  explicit Layer(Rect frame) : frame_(frame) {}
  virtual ~Layer() = default;

  Rect frame() const { return frame_; }
  void setFrame(Rect r) { frame_ = r; }
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> c) { backgroundColor_ = c; }
  std::shared_ptr<Image> contents() const { return contents_; }
  void setContents(std::shared_ptr<Image> image) { contents_ = std::move(image); }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  double opacity() const { return opacity_; }
  void setOpacity(double o) { opacity_ = o; }

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m) { masksToBounds_ = m; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; }
  // Black when unset, as the system's default border colour.
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color c) { borderColor_ = c; }

  std::optional<Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> c) { shadowColor_ = c; }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o) { shadowOpacity_ = o; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s) { shadowOffset_ = s; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double r) { shadowRadius_ = r; }

  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
  void removeFromSuperlayer();
  std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }

  // The corners the radius rounds where this layer is a mask (all unless chosen), as a path
  // rounded at chosen corners would shape it.
  unsigned maskedCorners() const { return maskedCorners_; }
  void setMaskedCorners(unsigned corners) { maskedCorners_ = corners & kAllCorners; }

  // Only the mask's frame, corner radius and rounded corners shape what shows; its colours are
  // ignored.
  std::shared_ptr<Layer> mask() const { return mask_; }
  void setMask(std::shared_ptr<Layer> mask) { mask_ = std::move(mask); }

  // Per-instance values that extensions attach to a layer under keys of their own.
  std::map<std::string, std::any>& attachments() { return attachments_; }

 private:
  Rect frame_;
  std::optional<Color> backgroundColor_;
  std::shared_ptr<Image> contents_;
  bool hidden_ = false;
  double opacity_ = 1;
  double cornerRadius_ = 0;
  unsigned maskedCorners_ = kAllCorners;
  bool masksToBounds_ = false;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  std::optional<Color> shadowColor_;
  double shadowOpacity_ = 0;
  Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::weak_ptr<Layer> superlayer_;
  std::shared_ptr<Layer> mask_;
  std::map<std::string, std::any> attachments_;
};

}  // namespace platform
