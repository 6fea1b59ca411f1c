/*
 * Lays a list of actions and text fields out as a box of buttons and runs the action that is
 * pressed. loadView makes only the cover and an empty box; layOutBox fills it and runs again on
 * each appearance and layout pass, so it must be repeatable. ownParts_ makes that possible,
 * recording which views to replace and which belong to a screen. Presses by button or by title
 * both end in tapAction.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>

#include "platform/ui/AlertBox.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

namespace platform {

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message, Style style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
  setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

bool AlertController::addAction(std::shared_ptr<AlertAction> action) {
  if (!action) return false;
  if (action->style() == AlertAction::Style::Cancel) {
    for (const auto& a : actions_) {
      if (a->style() == AlertAction::Style::Cancel) {
        logError("alert: only one cancel action is allowed; \"" + action->title() + "\" is not added");
        return false;
      }
    }
  }
  actions_.push_back(std::move(action));
  return true;
}

// addAction lets in one cancel action at most, so the loop finds the only one. actions_ keeps the
// order of adding; just the returned list is rearranged.
std::vector<std::shared_ptr<AlertAction>> AlertController::displayedActions() const {
  long cancel = -1;
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i]->style() == AlertAction::Style::Cancel) cancel = static_cast<long>(i);
  }
  std::vector<std::shared_ptr<AlertAction>> shown;
  for (auto i : shownButtonOrder(actions_.size(), cancel, style_ == Style::ActionSheet)) shown.push_back(actions_[i]);
  return shown;
}

bool AlertController::addTextField(const std::function<void(TextField&)>& configure) {
  if (style_ != Style::Alert) {
    logError("alert: text fields belong to alerts, not action sheets");
    return false;
  }
  auto field = std::make_shared<TextField>(Rect(0, 0, 240, 24));
  field->setBorderStyle(TextBorderStyle::Line);
  textFields_.push_back(field);
  // The field is already in textFields_ when this runs, and its frame is set later by layOutBox,
  // which overwrites one chosen here.
  if (configure) configure(*field);
  return true;
}

bool AlertController::tapButton(const std::string& title) {
  for (const auto& a : actions_) {
    if (a->title() == title) return tapAction(a);
  }
  return false;
}

bool AlertController::tapAction(const std::shared_ptr<AlertAction>& action) {
  if (!action || !action->isEnabled()) return false;
  // Dismissing may drop the last outside reference to the controller, which must last until the
  // handler returns.
  auto keep = shared_from_this();
  // A controller that was not presented skips this and still runs the handler.
  if (presentingViewController()) dismissViewController(false);
  if (action->handler()) action->handler()(*action);
  return true;
}

bool AlertController::isOwnPart(const View& view) const {
  return std::any_of(ownParts_.begin(), ownParts_.end(), [&view](const auto& p) { return p.get() == &view; });
}

void AlertController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::white(0, 0.4));
  // The width set here is what layOutBox reads back on every pass. The sheet flag affects only the
  // words, and there are none yet.
  box_ = makeAlertBox(alertBoxWidth(Screen::main().bounds(), style_ == Style::ActionSheet), "", "", false).view;
  v->addSubview(box_);
  setView(v);
  layOutBox();
}

void AlertController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  layOutBox();
}

void AlertController::viewWillLayoutSubviews() {
  ViewController::viewWillLayoutSubviews();
  layOutBox();
}

void AlertController::layOutBox() {
  if (!box_) return;
  // What a screen lays in view() (a wheel, a list of choices) belongs in the box, at the frame it
  // gave, as on the phone; the cover around the box only dims the screen below.
  if (cancelBox_) cancelBox_->removeFromSuperview();
  // The old cancel box is out of view() by now; left there, the loop below would move it into the
  // main box as if a screen had laid it.
  cancelBox_ = nullptr;
  // Walks a copy, because addSubview takes each view out of the list being read.
  for (const auto& s : std::vector<std::shared_ptr<View>>(view()->subviews())) {
    if (s != box_) box_->addSubview(s);
  }
  // Screens add their actions after asking for view(), so the box's own parts are made again with
  // the actions there are now, under what the screen laid in it.
  for (const auto& p : ownParts_) p->removeFromSuperview();
  // Labels and buttons are made anew, but the text fields are the same objects put back, so what
  // was typed in them stays.
  ownParts_.clear();
  const double w = box_->frame().width();
  const auto made = makeAlertBox(w, title_.value_or(""), message_.value_or(""), style_ == Style::ActionSheet);
  // The new box serves only to make and measure the labels, which then move to box_.
  for (const auto& l : std::vector<std::shared_ptr<View>>(made.view->subviews())) ownParts_.push_back(l);
  double y = made.bottom;
  for (const auto& f : textFields_) {
    // Each field takes 32 points: 4 above, 24 of its own and 4 below.
    f->setFrame(Rect(16, y + 4, w - 32, 24));
    ownParts_.push_back(f);
    y += 32;
  }
  y += 12;
  const bool sheet = style_ == Style::ActionSheet;
  const auto actions = displayedActions();
  std::vector<std::string> titles;
  long cancelApart = -1;
  for (const auto& a : actions) {
    // Taken before the push, so it is the cancel action's place in the shown order, as
    // layAlertButtons expects.
    if (sheet && a->style() == AlertAction::Style::Cancel) cancelApart = static_cast<long>(titles.size());
    titles.push_back(a->title());
  }
  const auto laid = layAlertButtons(w, y, titles, sheet, cancelApart);
  // The controller owns the buttons through its box, so a strong reference in their handlers would
  // form a cycle and keep it alive for good.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const auto& a = actions[i];
    // layAlertButtons returns one button for each title in the same order, so index i pairs them.
    const auto& b = laid.buttons[i];
    if (a->style() == AlertAction::Style::Destructive) b->setTitleColor(Color::systemRed());
    b->setEnabled(a->isEnabled());
    std::weak_ptr<AlertAction> weakAction = a;
    b->addAction(kTouchUpInside, [weakSelf, weakAction](Control&) {
      auto self = std::static_pointer_cast<AlertController>(weakSelf.lock());
      // The press carries the action itself, not an index, so later additions cannot redirect it;
      // if the action is gone, tapAction gets null and refuses.
      if (self) self->tapAction(weakAction.lock());
    });
  }
  ownParts_.insert(ownParts_.end(), laid.parts.begin(), laid.parts.end());
  // Inserting from index 0 up puts the box's own parts beneath whatever a screen laid in it, in
  // the order they were made, so hairlines stay above their buttons.
  for (std::size_t i = 0; i < ownParts_.size(); ++i) box_->insertSubview(ownParts_[i], i);
  cancelBox_ = laid.cancelBox;
  const auto place = placeAlertBox(Screen::main().bounds(), w, laid.bottom, sheet, cancelBox_ != nullptr);
  box_->setFrame(place.box);
  // A sheet of a cancel button alone shows no empty box above it.
  box_->setHidden(box_->subviews().empty());
  if (cancelBox_) {
    // It lies outside the main box's frame, so it goes on the cover; the next pass removes it
    // first.
    cancelBox_->setFrame(place.cancelBox);
    view()->addSubview(cancelBox_);
  }
}

}  // namespace platform
