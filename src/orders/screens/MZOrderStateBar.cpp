/*
 * Draws a row of trade states and keeps one of them marked by colour and underline. make() builds
 * a fixed set of hidden labels once; reloadWithStates() fills or hides them for a new list and
 * marks its first state. Later a tap, a name or a menu choice moves the mark: the old label is
 * unmarked, currentState replaced, then the new label marked. Only the two tap handlers call the
 * delegate, so a caller that sets a state itself must also load its trades.
 */
#include "orders/screens/MZOrderStateBar.h"

#include "goods/MZGoodsLook.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

platform::Color plain() { return platform::Color::rgb255(80, 80, 80); }
platform::Color marked() { return MZGoodsLook::accent(); }

}  // namespace

MZOrderStateBar::MZOrderStateBar() = default;

std::shared_ptr<MZOrderStateBar> MZOrderStateBar::make() {
  auto bar = std::shared_ptr<MZOrderStateBar>(new MZOrderStateBar());
  const double width = platform::Screen::main().bounds().width();
  bar->setFrame(platform::Rect(0, 0, width, kHeight));
  bar->setBackgroundColor(platform::Color::rgb255(248, 248, 248));
  // On a 320 wide screen a slot is 80 wide: the labels start at 0, 80, 160 and 240, and the more
  // button covers the last one.
  const double slot = width / kSlots;
  std::weak_ptr<MZOrderStateBar> weak = bar;
  for (std::size_t i = 0; i < kSlots; ++i) {
    auto label = std::make_shared<platform::Label>();
    label->setFrame(platform::Rect(slot * static_cast<double>(i), 0, slot, kHeight));
    label->setFont(platform::Font::system(13));
    label->setTextColor(plain());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTag(static_cast<long>(i));
    label->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<platform::Label> weakLabel = label;
    tap->addAction([weak, weakLabel](platform::GestureRecognizer&) {
      auto self = weak.lock();
      auto l = weakLabel.lock();
      if (self && l) self->stateLabelTap(*l);
    });
    label->addGestureRecognizer(tap);
    label->setHidden(true);
    bar->addSubview(label);
    bar->statesLBArray.push_back(label);
  }
  bar->moreView = std::make_shared<platform::View>(platform::Rect(width - 20, 0, 20, kHeight));
  bar->moreButton = std::make_shared<platform::Button>();
  bar->moreButton->setFrame(platform::Rect(width - slot, 0, slot, kHeight));
  bar->moreButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->moreButtonAction();
  });
  bar->moreView->setHidden(true);
  bar->moreButton->setHidden(true);
  bar->addSubview(bar->moreView);
  bar->addSubview(bar->moreButton);
  bar->bottomLineV = std::make_shared<platform::View>(platform::Rect(12, 34, 50, 2));
  bar->bottomLineV->setBackgroundColor(marked());
  bar->addSubview(bar->bottomLineV);
  return bar;
}

void MZOrderStateBar::reloadWithStates(std::vector<MZOrderStatus> states) {
  // Stored before the loop because folds() counts this array. The loop resets the colour of all
  // labels, so dropCurrentMark() is not needed before the first state is marked.
  orderStatesArray = std::move(states);
  const auto n = orderStatesArray.size();
  for (std::size_t i = 0; i < kSlots; ++i) {
    auto& label = statesLBArray[i];
    label->setTextColor(plain());
    label->setAccessibilitySelected(false);
    if (i == kSlots - 1 && folds()) {
      label->setText(kMoreText);
      label->setHidden(false);
      // The more slot opens the menu through the more control only.
      label->setUserInteractionEnabled(false);
    } else if (i < n) {
      label->setText(orderStatesArray[i].name);
      label->setHidden(false);
      label->setUserInteractionEnabled(true);
    } else {
      label->setText("");
      label->setHidden(true);
    }
  }
  moreView->setHidden(!folds());
  moreButton->setHidden(!folds());
  if (n == 0) return;  // an empty category keeps the state shown before
  currentState = orderStatesArray.front();
  setCurrentStateLabel(statesLBArray.front());
}

void MZOrderStateBar::setCurrentStateLabel(const std::shared_ptr<platform::Label>& label) {
  currentStateLabel = label;
  label->setTextColor(marked());
  label->setAccessibilitySelected(true);
  // currentState must already be the new state, since its name gives the line's width. A 40 wide
  // name in the slot from 80 to 160 gets a line at 80 + (80 - 40) / 2 = 100.
  const double w = platform::FontMetrics::width(currentState ? currentState->name : "", platform::Font::system(13));
  const auto frame = label->frame();
  platform::Rect line(frame.x() + (frame.width() - w) / 2, 34, w, 2);
  std::weak_ptr<platform::View> underline = bottomLineV;
  platform::View::animate(0.2, [underline, line] {
    if (auto u = underline.lock()) u->setFrame(line);
  });
}

void MZOrderStateBar::dropCurrentMark() {
  if (currentStateLabel) {
    currentStateLabel->setTextColor(plain());
    currentStateLabel->setAccessibilitySelected(false);
  }
}

void MZOrderStateBar::stateLabelTap(platform::Label& label) {
  if (currentStateLabel.get() == &label) return;
  const auto index = static_cast<std::size_t>(label.tag());
  if (index >= orderStatesArray.size() || (folds() && index == kSlots - 1)) return;
  // The mark is dropped first because dropCurrentMark() works on currentStateLabel, which
  // setCurrentStateLabel() overwrites.
  dropCurrentMark();
  currentState = orderStatesArray[index];
  setCurrentStateLabel(statesLBArray[index]);
  // A state picked from the menu has put its name in the last slot; moving to another slot brings
  // the more text back.
  if (folds()) statesLBArray.back()->setText(kMoreText);
  if (auto d = delegate.lock()) d->orderStateBarStateLabelTap(*this, *currentState);
}

// Marks the first state of that name. An unknown name changes nothing, so the earlier mark stays.
void MZOrderStateBar::setNeedShowStateName(const std::string& name) {
  for (std::size_t i = 0; i < orderStatesArray.size(); ++i) {
    if (orderStatesArray[i].name != name) continue;
    dropCurrentMark();
    currentState = orderStatesArray[i];
    // When folded, states from the fourth on share the last slot: of six states, index 4 marks
    // label 3.
    setCurrentStateLabel(statesLBArray[folds() && i >= kSlots - 1 ? kSlots - 1 : std::min(i, kSlots - 1)]);
    return;
  }
}

// Takes the state as given, without looking it up in orderStatesArray, and shows its name in place
// of the more text.
void MZOrderStateBar::updateCurrentStateInMoreButton(const MZOrderStatus& state) {
  dropCurrentMark();
  currentState = state;
  statesLBArray.back()->setText(state.name);
  setCurrentStateLabel(statesLBArray.back());
}

void MZOrderStateBar::moreButtonAction() {
  if (auto d = delegate.lock()) d->orderStateBarMoreButtonClick(*this, *moreButton);
}
