#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextRun.h"

namespace platform {

enum class ButtonType { Custom, System };
enum class HorizontalAlignment { Center, Left, Right, Fill };
enum class VerticalAlignment { Center, Top, Bottom, Fill };

// A control with per-state title, title colour, image and background image. A state without its
// own value shows the normal state's. The image sits left of the title and both are aligned in the
// content rect as the content alignments say (centred by default). Edge insets move each as the
// phone's button does: centred, by half the difference of their opposite sides; against an edge,
// by the whole inset on that side, so a button aligned to the left and the top lays its icon above
// its title by insets alone (the goods batch bar).
class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom) : type_(type) {}
  Button(ButtonType type, Rect frame) : Control(frame), type_(type) {}

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, std::uint32_t state = kStateNormal);
  std::optional<std::string> titleForState(std::uint32_t state) const;
  void setAttributedTitle(std::optional<AttributedText> title, std::uint32_t state = kStateNormal);
  void setTitleColor(std::optional<Color> color, std::uint32_t state = kStateNormal);
  std::optional<Color> titleColorForState(std::uint32_t state) const;
  void setImage(std::shared_ptr<Image> image, std::uint32_t state = kStateNormal);
  std::shared_ptr<Image> imageForState(std::uint32_t state) const;
  void setBackgroundImage(std::shared_ptr<Image> image, std::uint32_t state = kStateNormal);
  std::shared_ptr<Image> backgroundImageForState(std::uint32_t state) const;

  std::string currentTitle() const;
  Color currentTitleColor() const;
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  std::shared_ptr<Label> titleLabel();
  std::shared_ptr<ImageView> imageView();

  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets i) { titleInsets_ = i; setNeedsLayout(); }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets i) { imageInsets_ = i; setNeedsLayout(); }
  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets i) { contentInsets_ = i; setNeedsLayout(); }
  HorizontalAlignment contentHorizontalAlignment() const { return alignment_; }
  void setContentHorizontalAlignment(HorizontalAlignment a) { alignment_ = a; setNeedsLayout(); }
  VerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
  void setContentVerticalAlignment(VerticalAlignment a) { verticalAlignment_ = a; setNeedsLayout(); }

  void setEnabled(bool e) override;
  void setSelected(bool s) override;
  void setHighlighted(bool h) override;

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  void draw(Canvas& canvas) const override;
  std::string displayedText() const override { return currentTitle(); }

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<std::uint32_t, T>& m, std::uint32_t state);
  void refresh();
  void ensureParts();
  void layoutParts();

  ButtonType type_;
  std::map<std::uint32_t, std::string> titles_;
  std::map<std::uint32_t, AttributedText> attributedTitles_;
  std::map<std::uint32_t, Color> titleColors_;
  std::map<std::uint32_t, std::shared_ptr<Image>> images_;
  std::map<std::uint32_t, std::shared_ptr<Image>> backgrounds_;
  std::shared_ptr<Label> titleLabel_ = std::make_shared<Label>();
  std::shared_ptr<ImageView> imageView_ = std::make_shared<ImageView>();
  bool partsAttached_ = false;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  EdgeInsets contentInsets_;
  HorizontalAlignment alignment_ = HorizontalAlignment::Center;
  VerticalAlignment verticalAlignment_ = VerticalAlignment::Center;
};

}  // namespace platform
