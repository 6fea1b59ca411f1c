/*
 * Builds a strip of equal-width filter buttons with a sliding underline, plus an optional special
 * button that can drop a list of groups over a host's view. Taps on the filter buttons recolour
 * the row, close an open list, move the underline and then report the index through a stored
 * callback. The special button only changes its arrow and calls its own callback; the list itself
 * is opened by a separate call that needs the host. A held list controller means the list is open
 * or still closing, and both the opening and the closing paths decide by it.
 */
#include "goods/lists/screens/MZProductToolView.h"

#include <cmath>

#include "goods/lists/screens/MZEditCheckMark.h"
#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"

namespace {

using platform::Color;
using platform::Rect;

Color hex(const char* text) { return MZColorManager::getColorFromColorString(text); }
double screenWidth() { return platform::Screen::main().bounds().width(); }

}  // namespace

// The buttons are added after make_shared because their setup calls shared_from_this, which needs
// an owning shared_ptr and so could not run in the constructor.
std::shared_ptr<MZProductToolView> MZProductToolView::make(Rect frame, const std::vector<std::string>& titles,
                                                           CommonButtonBlock commonButtonBlock,
                                                           const std::string& specialTitle,
                                                           SpecialButtonBlock specialButtonBlock) {
  auto strip = std::make_shared<MZProductToolView>(frame);
  if (!titles.empty() || !specialTitle.empty()) {
    // An empty special title lets the common buttons span the whole width; otherwise they share
    // the left two thirds. With a special title but no titles this call returns early, leaving no
    // underline.
    strip->createcommonButtonsWithTitles(titles, specialTitle.empty(), 3);
    strip->commonButtonBlock_ = std::move(commonButtonBlock);
  }
  if (!specialTitle.empty()) {
    // On a 360-wide screen a third is 120, so the button starts at 242 and is 116 wide, keeping 2
    // free on either side.
    const double third = screenWidth() / 3;
    auto button = std::make_shared<CustomTextImageButton>(platform::ButtonType::Custom,
                                                          Rect(third * 2 + 2, 0, third - 4, 36));
    button->setImage(MZGoodsPicture(kPullDownPicture, {10, 6}));
    button->setTitle(specialTitle);
    button->setTitleColor(hex("#505050"));
    button->setTitleColor(hex("#FF5050"), platform::kStateHighlighted);
    button->titleLabel()->setFont(platform::Font::named("Helvetica", 13));
    button->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    button->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    button->titleLabel()->setNumberOfLines(1);
    button->setContentHorizontalAlignment(platform::HorizontalAlignment::Center);
    button->setEdgeInsetWithTitle(specialTitle);
    button->setTag(kSpecialButtonTag);
    // The strip owns this button, so a strong capture of the strip would form a cycle and neither
    // would be freed.
    button->addAction(platform::kTouchUpInside, [weak = std::weak_ptr(strip)](platform::Control& sender) {
      if (auto held = weak.lock()) held->chooseTag(static_cast<platform::Button&>(sender));
    });
    strip->speicialButton_ = button;
    strip->addSubview(button);
    strip->specialButtonBlock_ = std::move(specialButtonBlock);
  }
  return strip;
}

std::shared_ptr<MZProductToolView> MZProductToolView::make(Rect frame, const std::vector<std::string>& titles,
                                                           CommonButtonBlock commonButtonBlock) {
  auto strip = std::make_shared<MZProductToolView>(frame);
  if (!titles.empty()) {
    strip->createcommonButtonsWithTitles(titles, true, 2);
    strip->commonButtonBlock_ = std::move(commonButtonBlock);
  }
  return strip;
}

void MZProductToolView::createcommonButtonsWithTitles(const std::vector<std::string>& titles, bool fullLength,
                                                       double spacing) {
  const std::size_t n = titles.size();
  if (n == 0) return;
  buttonCount_ = n;
  // Widths come from the screen and only the height from the strip's frame, so the frame's width
  // plays no part in the layout.
  const double width = screenWidth();
  buttonWidth_ = fullLength ? width / static_cast<double>(n) : width * 2 / 3 / static_cast<double>(n);
  std::weak_ptr<MZProductToolView> weak = std::static_pointer_cast<MZProductToolView>(shared_from_this());
  for (std::size_t i = 0; i < n; ++i) {
    auto button = std::make_shared<platform::Button>(
        platform::ButtonType::Custom, Rect(buttonWidth_ * static_cast<double>(i), 0, buttonWidth_, frame().height()));
    button->setTitle(titles[i]);
    button->titleLabel()->setFont(platform::Font::named("Helvetica", 13));
    button->setTitleColor(i == 0 ? hex("#FF5050") : hex("#505050"));
    button->setAccessibilitySelected(i == 0);
    // The tag is the button's index; the underline position, the selection and the callback all
    // rely on it.
    button->setTag(static_cast<long>(i));
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto held = weak.lock()) held->buttonAction(static_cast<platform::Button&>(sender));
    });
    addSubview(button);
  }
  if (!fullLength) {
    auto line = std::make_shared<platform::View>(Rect(static_cast<double>(n) * buttonWidth_, 8, 0.6, 20));
    line->setBackgroundColor(hex("#D9D9D9"));
    line->setTag(static_cast<long>(n));
    addSubview(line);
  }
  // `spacing` cuts two thirds of the width into the slot the underline is first centred in. At
  // width 360 with three titles and spacing 3, slot and button are both 80, giving x = (80 - 40) /
  // 2 = 20, the place moveUnderline computes for index 0.
  scrollSeperateView_ = std::make_shared<platform::View>(
      Rect((width * 2 / 3 / spacing - buttonWidth_ / 2) / 2, kUnderlineY, buttonWidth_ / 2, kUnderlineHeight));
  scrollSeperateView_->setBackgroundColor(hex("#FF5050"));
  addSubview(scrollSeperateView_);
}

std::shared_ptr<platform::Button> MZProductToolView::listButton(long index) const {
  // The negative check comes first because the cast would turn -1 into a huge unsigned value.
  if (index < 0 || static_cast<std::size_t>(index) >= buttonCount_) return nullptr;
  for (const auto& view : subviews()) {
    auto button = std::dynamic_pointer_cast<platform::Button>(view);
    if (button && button != speicialButton_ && button->tag() == index) return button;
  }
  return nullptr;
}

// While editing, a tap changes nothing and is not reported. The callback runs last, when the
// pull-down is already gone and the new selection is drawn, so it may open a new pull-down at
// once.
void MZProductToolView::buttonAction(platform::Button& sender) {
  if (isEditing) return;
  for (const auto& view : subviews()) {
    if (auto button = std::dynamic_pointer_cast<platform::Button>(view)) {
      button->setTitleColor(button.get() == &sender ? hex("#FF5050") : hex("#555555"));
      if (button != speicialButton_) button->setAccessibilitySelected(button.get() == &sender);
    }
  }
  cancelChoiseDirectly();
  moveUnderline(sender.tag());
  if (commonButtonBlock_) commonButtonBlock_(sender.tag());
}

// Selects from code: unlike a tap it ignores the editing state, leaves the pull-down alone and
// does not call the callback.
void MZProductToolView::setCurrentIndex(long index) {
  for (const auto& view : subviews()) {
    if (auto button = std::dynamic_pointer_cast<platform::Button>(view)) {
      button->setTitleColor(button->tag() == index ? hex("#FF5050") : hex("#555555"));
      if (button != speicialButton_) button->setAccessibilitySelected(button->tag() == index);
    }
  }
  moveUnderline(index);
}

void MZProductToolView::moveUnderline(long index) {
  if (!scrollSeperateView_) return;
  auto line = scrollSeperateView_;
  // The underline is half a button wide and centred under it: with 80-wide buttons, index 1 gives
  // x = 80 + 20 = 100 and width 40, inside the button's 80 to 160.
  const Rect target(buttonWidth_ * static_cast<double>(index) + buttonWidth_ / 4, kUnderlineY, buttonWidth_ / 2,
                    kUnderlineHeight);
  platform::View::animate(kMove, [line, target] { line->setFrame(target); });
}

void MZProductToolView::chooseTag(platform::Button& sender) {
  // The arrow changes before the callback, since a callback that ends in cancelChoise sets the
  // closed arrow again; the other order would leave the open arrow on a closed list.
  sender.setImage(MZGoodsPicture(kPushPicture, {10, 6}));
  if (specialButtonBlock_) specialButtonBlock_(sender);
}

void MZProductToolView::udpateSpecalButtonTitle(const std::string& title) {
  if (!speicialButton_) return;
  speicialButton_->setTitle(title);
  // The insets are computed from the title, so they must be redone whenever it changes.
  speicialButton_->setEdgeInsetWithTitle(title);
}

void MZProductToolView::updateSpecialButtonImage(std::shared_ptr<platform::Image> image) {
  if (speicialButton_) speicialButton_->setImage(std::move(image));
}

void MZProductToolView::showTagView(std::vector<MZTagModel> tags, bool useCache, std::optional<MZTagModel> selected,
                                    const std::shared_ptr<platform::ViewController>& host,
                                    std::weak_ptr<ChooseTagProtocol> delegate, double constant) {
  // Works as a toggle: a call while the list is open closes it. The controller is kept until the
  // closing animation ends, so a call during that time does not open a new list either.
  if (tagController_) {
    cancelChoise();
    return;
  }
  if (!host) return;
  tagController_ = MZProductTagController::make(std::move(delegate));
  *tagController_->tagArray = std::move(tags);
  // The groups, the selection and the cache flag are set before the first view() call, so they are
  // in place for anything that reads them as the view loads.
  tagController_->selectedTag = std::move(selected);
  tagController_->bUseCacheData = useCache;
  auto hostView = host->view();
  const double width = hostView->bounds().width();
  auto pullDown = tagController_->view();
  // Starts 80 + constant below the host's top and ends at its bottom: with a height of 600 and
  // constant 20, y is 100 and the height 500.
  pullDown->setFrame(Rect(0, constant + 80, width, hostView->bounds().height() - 80 - constant));
  hostView->addSubview(pullDown);
  const double appHeight = platform::Screen::main().applicationFrame().height();
  auto background = tagController_->bgView;
  auto table = tagController_->tagsTableView;
  const auto start = table->frame();
  // Height 0 is the starting point of the opening animation, which grows the list to `target`.
  table->setFrame(Rect(start.origin.x, start.origin.y, width, 0));
  const double target = std::trunc(tagController_->getTableViewHeight());
  // The dimmed area lies under the list as it will stand, where a tap on it reaches it.
  tagController_->placeShade(target, appHeight - 80 - 44 - constant);
  background->setAlpha(0);
  platform::View::animate(kOpen, [background, table, target] {
    background->setAlpha(0.4);
    auto frame = table->frame();
    frame.size.height = target;
    table->setFrame(frame);
  });
}

// The arrow is reset even when no list is open. The list folds up first, and its view and
// controller are released only in the completion.
void MZProductToolView::cancelChoise() {
  updateSpecialButtonImage(MZGoodsPicture(kPullDownPicture, {10, 6}));
  if (!tagController_) return;
  auto controller = tagController_;
  auto background = controller->bgView;
  auto table = controller->tagsTableView;
  std::weak_ptr<MZProductToolView> weak = std::static_pointer_cast<MZProductToolView>(shared_from_this());
  platform::View::animate(
      kMove,
      [background, table] {
        background->setAlpha(0);
        auto frame = table->frame();
        frame.size.height = 0;
        table->setFrame(frame);
      },
      [weak, controller](bool) {
        // The strip may be gone by now, or may hold another controller if cancelChoiseDirectly ran
        // and a new list opened during the animation. Comparing the two keeps this completion from
        // dropping the newer list, while the captured controller keeps the old one alive until its
        // view is removed.
        auto self = weak.lock();
        controller->view()->removeFromSuperview();
        if (self && self->tagController_ == controller) self->tagController_.reset();
      });
}

// Closes without animation and frees the controller before returning, so showTagView can open a
// new list straight away.
void MZProductToolView::cancelChoiseDirectly() {
  updateSpecialButtonImage(MZGoodsPicture(kPullDownPicture, {10, 6}));
  if (!tagController_) return;
  if (tagController_->bgView) tagController_->bgView->setAlpha(0);
  removePullDown();
}

// Requires a held controller, which cancelChoiseDirectly checks first. The view is detached before
// the reset because it is reached through the controller.
void MZProductToolView::removePullDown() {
  tagController_->view()->removeFromSuperview();
  tagController_.reset();
}
