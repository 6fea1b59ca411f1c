/*
 * Turns bar items into the views a bar shows, and runs an item's action when it is tapped
 * directly. makeBarItemView copies the item's looks into a new button, so later changes to the
 * item need a new view.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace platform {

bool BarButtonItem::tap() {
  if (!enabled_) return false;
  // A custom control takes the tap in place of the item's own action.
  if (auto control = std::dynamic_pointer_cast<Control>(customView_)) return control->tap();
  if (!action_) return false;
  // Keeps the item alive if its action drops the last other reference to it.
  auto keep = shared_from_this();
  action_(*this);
  return true;
}

namespace {

// The system add item: a plus in the button's title colour (the tint, grey while disabled), centred.
class SystemAddButton : public Button {
 public:
  SystemAddButton() : Button(ButtonType::System) {}
  Size sizeThatFits(Size) const override { return {BarButtonItem::kSystemAddSide, BarButtonItem::kSystemAddSide}; }
  void draw(Canvas& canvas) const override {
    Button::draw(canvas);
    const Point mid(bounds().midX(), bounds().midY());
    const double side = BarButtonItem::kSystemAddSide, weight = BarButtonItem::kSystemAddWeight;
    const Color colour = currentTitleColor();
    // Two crossed bars: with side 18 and weight 2, this one spans 9 points either side of the
    // centre and 1 above and below.
    canvas.fillRect(Rect(mid.x - side / 2, mid.y - weight / 2, side, weight), colour);
    canvas.fillRect(Rect(mid.x - weight / 2, mid.y - side / 2, weight, side), colour);
  }
};

}  // namespace

std::shared_ptr<View> makeBarItemView(const std::shared_ptr<BarButtonItem>& item) {
  if (auto custom = item->customView()) return custom;
  const bool add = item->systemItem() == BarButtonItem::SystemItem::Add;
  std::shared_ptr<Button> b = add ? std::make_shared<SystemAddButton>() : std::make_shared<Button>(ButtonType::System);
  if (add && item->accessibilityLabel().empty()) accessibility::setLabel(*b, Application::shared().prefersChinese() ? "添加" : "Add");
  b->setTitle(item->title());
  if (const auto& font = Appearance::current().barButtonTitleFont) b->titleLabel()->setFont(*font);
  if (item->image()) b->setImage(item->image());
  b->setImageEdgeInsets(item->imageInsets());
  b->setEnabled(item->isEnabled());
  b->setTag(item->tag());
  if (!item->accessibilityLabel().empty()) accessibility::setLabel(*b, item->accessibilityLabel());
  std::weak_ptr<BarButtonItem> weakItem = item;
  // The action is looked up at tap time, so a later setAction takes effect; once the item is gone,
  // a tap does nothing.
  b->addAction(kTouchUpInside, [weakItem](Control&) {
    if (auto i = weakItem.lock(); i && i->action()) i->action()(*i);
  });
  // Comes last because the fitting size depends on the title, font and image set above.
  b->sizeToFit();
  return b;
}

}  // namespace platform
