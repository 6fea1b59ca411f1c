#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// One entry of the goods row menu: a picture over a title; a tap runs the action (the menu stays
// open, so each action closes it itself).
struct OmbrMenuItem {
  std::shared_ptr<platform::Image> image;
  std::string title;
  std::function<void()> action;
};

// The menu: a dark strip of square buttons with an arrow on its right that points at the anchor.
class OmbrMenuViewAddition : public platform::View {
 public:
  static constexpr double kItemSide = 55;
  static constexpr double kArrowSize = 6;
  static constexpr double kEdgeGap = 5;
  static constexpr double kCornerRadius = 4;
  static constexpr double kAnimation = 0.2;
  // The arrow tip sits this far below the anchor's centre.
  static constexpr double kArrowTipDrop = 9;
  static constexpr int kArrowRight = 4;
  static constexpr const char* kOutletPicture = "productExtend";

  OmbrMenuViewAddition();

  void showMenuInView(const std::shared_ptr<platform::View>& view, platform::Rect rect, std::vector<OmbrMenuItem> items);
  void dismissMenu(bool animated);

  // Placement for content of `contentSize` beside `anchor` in a host `hostHeight` high: the
  // menu's frame and the arrow's distance from its top. Pure.
  struct Placement {
    platform::Rect frame;
    double arrowPosition = 0;
  };
  static Placement placement(platform::Size contentSize, platform::Rect anchor, double hostHeight);
  // The same within the part of the host from `shownTop` to `shownBottom` (host coordinates) that
  // the lists around it show, when the menu fits there; else within the whole host.
  static Placement placement(platform::Size contentSize, platform::Rect anchor, double hostHeight, double shownTop,
                             double shownBottom);

  platform::Point arrowPoint() const;
  int arrowDirection() const { return arrowDirection_; }
  double arrowPosition() const { return arrowPosition_; }
  const std::vector<OmbrMenuItem>& menuItems() const { return menuItems_; }
  const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
  void setOutletImageView(std::shared_ptr<platform::ImageView> view) { outletImageView_ = std::move(view); }
  const std::shared_ptr<platform::ImageView>& outletImageView() const { return outletImageView_; }

  void draw(platform::Canvas& canvas) const override;
  void layoutSubviews() override;

 private:
  void mkContentView();
  void setupFrameInView(const platform::View& view, platform::Rect rect);
  void removeFromOverlay();
  void restoreOutlet();

  std::shared_ptr<platform::View> contentView_;
  std::shared_ptr<platform::View> body_;
  int arrowDirection_ = kArrowRight;
  double arrowPosition_ = 0;
  std::vector<OmbrMenuItem> menuItems_;
  std::shared_ptr<platform::ImageView> outletImageView_;
};

// Lies over the host view while a menu is open; a tap on it closes every menu it holds.
class OmbrMenuOverlayAddition : public platform::View {
 public:
  // Covers `frame` and listens for a single tap.
  static std::shared_ptr<OmbrMenuOverlayAddition> make(platform::Rect frame);
  explicit OmbrMenuOverlayAddition(platform::Rect frame) : View(frame) {}
  void singleTap();
};

// The shared menu: at most one open at a time.
class OmbrMenuAddition {
 public:
  static constexpr const char* kOrientationWillChange = "ApplicationWillChangeStatusBarOrientationNotification";

  static OmbrMenuAddition& sharedMenu();
  static void showMenuInView(const std::shared_ptr<platform::View>& view, platform::Rect rect,
                             std::vector<OmbrMenuItem> items,
                             std::shared_ptr<platform::ImageView> outImageView = nullptr);
  static void dismissMenu();
  // Closes the open menu when it lies inside `container` (a list whose rows are shown again).
  static void dismissMenuIn(const platform::View& container);
  static std::optional<platform::Color> tintColor();
  static void setTintColor(std::optional<platform::Color> color);
  static std::optional<platform::Font> titleFont();
  static void setTitleFont(std::optional<platform::Font> font);

  void show(const std::shared_ptr<platform::View>& view, platform::Rect rect, std::vector<OmbrMenuItem> items,
            std::shared_ptr<platform::ImageView> outImageView);
  void dismiss();
  const std::shared_ptr<OmbrMenuViewAddition>& menuView() const { return menuView_; }
  bool observing() const { return observer_.active(); }

 private:
  std::shared_ptr<OmbrMenuViewAddition> menuView_;
  platform::ObserverToken observer_;
};
