/*
 * Builds a bottom bar of four tagged buttons for batch editing and turns their taps into delegate
 * calls. The factory computes insets from the measured pictures and titles, forces one layout,
 * then attaches the tap actions. The tag links the parts: it sets a button's slot, finds the
 * button again for later updates and picks the delegate method when it is tapped.
 */
#include "goods/lists/screens/MZProductTabbar.h"

#include <cmath>

#include "goods/lists/screens/MZEditCheckMark.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace {

using platform::EdgeInsets;
using platform::Rect;

constexpr double kBar = MZProductTabbar::kHeight;

const char* shelvesTitle(bool onSale) { return onSale ? "下架" : "上架"; }
const char* shelvesPicture(bool onSale) { return onSale ? "toolbar_downshelf.png" : "toolbar_upshelf.png"; }

platform::Size titleSize(platform::Button& button) {
  return platform::FontMetrics::size(button.currentTitle(), button.titleLabel()->font());
}

// A button without a picture measures 0 by 0, and stack then puts the title's top at (0 + 49 - 10)
// / 2 = 19.5.
platform::Size imageSize(const platform::Button& button) {
  auto image = button.currentImage();
  return image ? image->size() : platform::Size{};
}

// Icon centred above the title.
void stack(platform::Button& button, double unit) {
  // The two top insets differ by exactly the icon's height, so the title starts where the icon
  // ends: an icon 20 high gets 9.5 and its title 29.5. The title follows the icon sideways, hence
  // the icon's width comes off its left inset: with unit 75, an icon 20 wide and a title 18 wide,
  // 28.5 - 20 = 8.5.
  const auto image = imageSize(button);
  const auto title = titleSize(button);
  button.setImageEdgeInsets(EdgeInsets{(kBar - image.height - 10) / 2, (unit - image.width) / 2, 0, 0});
  button.setTitleEdgeInsets(EdgeInsets{(image.height + kBar - 10) / 2, (unit - title.width) / 2 - image.width, 0, 0});
}

}  // namespace

MZProductTabbar::MZProductTabbar() {
  const Rect app = platform::Screen::main().applicationFrame();
  setFrame(Rect(0, app.height() - kBar - 44, app.width(), kBar));
  setBackgroundColor(platform::Color::whiteColor());
}

std::shared_ptr<MZProductTabbar> MZProductTabbar::make(bool onSale, std::weak_ptr<MZProductTabbarDelegate> delegate) {
  auto bar = std::shared_ptr<MZProductTabbar>(new MZProductTabbar());
  bar->delegate_ = std::move(delegate);
  const double width = bar->frame().width();
  // Only the top and bottom edges of the border show.
  auto border = std::make_shared<platform::View>(Rect(-1, 0, width + 2, kBar + 0.5));
  border->setUserInteractionEnabled(false);
  border->layer().setBorderWidth(0.5);
  border->layer().setBorderColor(platform::Color::lightGray());
  bar->addSubview(border);

  // Width 375 gives 75 and width 414 gives 82. The tag is the slot number, so the delete button,
  // tag 4, spans 300 to 375 in the first case, while "select all" starts at 0.
  const double unit = std::trunc(width / 5);
  auto all = createButton("全选", "list_edit_unselect", Rect(0, 0, unit + 10, kBar), platform::Font::named("Helvetica", 14));
  all->setImage(MZGoodsPicture("list_edit_selected"), platform::kStateSelected);
  all->setTag(kSelectAll);
  // The icon ends at 11 plus its width and the title starts at 16.5 plus that width, which leaves
  // 5.5 between them.
  all->setImageEdgeInsets(EdgeInsets{(kBar - imageSize(*all).height) / 2, 11, 0, 0});
  all->setTitleEdgeInsets(EdgeInsets{(kBar - titleSize(*all).height) / 2, 16.5, 0, 0});
  bar->addSubview(all);

  struct Spec {
    Tag tag;
    const char* title;
    const char* picture;
  };
  const Spec specs[] = {{kChangeGroup, "改分组", "toolbar_group.png"},
                        {kShelves, shelvesTitle(onSale), shelvesPicture(onSale)},
                        {kDelete, "删除", "toolbar_delete.png"}};
  for (const auto& spec : specs) {
    auto button = createButton(spec.title, spec.picture, Rect(unit * static_cast<double>(spec.tag), 0, unit, kBar),
                               platform::Font::named("Helvetica", 9));
    button->setTag(spec.tag);
    stack(*button, unit);
    bar->addSubview(button);
  }
  // The insets were set after the buttons first placed their parts (measuring a title lays them
  // out); they are placed again now, as nothing else lays out the bar before it is drawn.
  bar->layoutIfNeeded();
  for (long tag = kSelectAll; tag <= kDelete; ++tag) {
    auto button = bar->button(static_cast<Tag>(tag));
    // The bar owns the buttons and they own their actions, so a strong capture would keep the bar
    // alive for good.
    button->addAction(platform::kTouchUpInside, [weak = std::weak_ptr(bar)](platform::Control& sender) {
      if (auto held = weak.lock()) held->click(static_cast<platform::Button&>(sender));
    });
  }
  return bar;
}

std::shared_ptr<platform::Button> MZProductTabbar::createButton(const std::string& title, const std::string& image,
                                                                Rect frame, const platform::Font& font) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  button->setTitle(title);
  button->setTitleColor(platform::Color::darkGray());
  button->setImage(MZGoodsPicture(image));
  button->titleLabel()->setFont(font);
  button->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  button->imageView()->setContentMode(platform::ContentMode::ScaleAspectFit);
  // From the top left corner, so the insets alone place the icon and the title.
  button->setContentHorizontalAlignment(platform::HorizontalAlignment::Left);
  button->setContentVerticalAlignment(platform::VerticalAlignment::Top);
  return button;
}

// Null when no button carries the tag. The factory adds all four, so the methods here use the
// result unchecked.
std::shared_ptr<platform::Button> MZProductTabbar::button(Tag tag) const {
  for (const auto& view : subviews()) {
    if (view->tag() == tag) {
      if (auto b = std::dynamic_pointer_cast<platform::Button>(view)) return b;
    }
  }
  return nullptr;
}

void MZProductTabbar::updateOnsaleButton(bool onSale) {
  auto shelves = button(kShelves);
  shelves->setTitle(shelvesTitle(onSale));
  shelves->setImage(MZGoodsPicture(shelvesPicture(onSale)));
  shelves->layoutIfNeeded();
}

// Sets the state without calling the delegate, so a host can correct the tick without getting
// selectAll back.
void MZProductTabbar::updateFirstButtonSelected(bool selected) { button(kSelectAll)->setSelected(selected); }

void MZProductTabbar::click(platform::Button& sender) {
  // With no delegate left, "select all" still flips its own state and the other three taps do
  // nothing.
  auto delegate = delegate_.lock();
  switch (sender.tag()) {
    case kSelectAll:
      // Flipped first, so the delegate reads the new state.
      sender.setSelected(!sender.isSelected());
      if (delegate) delegate->selectAll(sender);
      break;
    case kChangeGroup:
      if (delegate) delegate->changeGroup(sender);
      break;
    case kShelves:
      if (delegate) delegate->addToShelves(sender);
      break;
    case kDelete:
      if (delegate) delegate->removeProduct(sender);
      break;
    default:
      break;
  }
}
