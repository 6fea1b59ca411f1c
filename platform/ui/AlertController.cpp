#include "platform/ui/AlertController.h"

#include "platform/ui/AlertBox.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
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

std::vector<std::shared_ptr<AlertAction>> AlertController::displayedActions() const {
  std::vector<std::shared_ptr<AlertAction>> others, cancel;
  for (const auto& a : actions_) (a->style() == AlertAction::Style::Cancel ? cancel : others).push_back(a);
  if (style_ == Style::Alert && actions_.size() == 2) {
    cancel.insert(cancel.end(), others.begin(), others.end());
    return cancel;
  }
  others.insert(others.end(), cancel.begin(), cancel.end());
  return others;
}

bool AlertController::addTextField(const std::function<void(TextField&)>& configure) {
  if (style_ != Style::Alert) {
    logError("alert: text fields belong to alerts, not action sheets");
    return false;
  }
  auto field = std::make_shared<TextField>(Rect(0, 0, 240, 24));
  field->setBorderStyle(TextBorderStyle::Line);
  textFields_.push_back(field);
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
  auto keep = shared_from_this();
  if (presentingViewController()) dismissViewController(false);
  if (action->handler()) action->handler()(*action);
  return true;
}

AlertBox makeAlertBox(double width, const std::string& title, const std::string& message) {
  AlertBox out{std::make_shared<View>(Rect(0, 0, width, 0)), 16};
  out.view->setBackgroundColor(Color::white(0.97));
  out.view->layer().setCornerRadius(12);
  auto addLabel = [&](const std::string& text, const Font& font) {
    if (text.empty()) return;
    auto l = std::make_shared<Label>();
    l->setText(text);
    l->setFont(font);
    l->setNumberOfLines(0);
    l->setTextAlignment(TextAlignment::Center);
    const Size s = l->sizeThatFits({width - 32, 0});
    l->setFrame(Rect(16, out.bottom, width - 32, s.height));
    out.view->addSubview(l);
    out.bottom += s.height + 4;
  };
  addLabel(title, Font::boldSystem(17));
  addLabel(message, Font::system(13));
  return out;
}

SheetCancelBox makeSheetCancelBox(double width, const std::string& title) {
  SheetCancelBox out{makeAlertBox(width, "", "").view, std::make_shared<Button>(ButtonType::System, Rect(0, 0, width, kAlertButtonHeight))};
  out.view->setFrame(Rect(0, 0, width, kAlertButtonHeight));
  out.button->setTitle(title);
  out.button->titleLabel()->setFont(Font::boldSystem(out.button->titleLabel()->font().pointSize));
  out.view->addSubview(out.button);
  return out;
}

void AlertController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::white(0, 0.4));
  // A sheet leaves 8 points each side, as the phone's does: screens size the wheels they lay in
  // it to the screen's width less 16.
  box_ = makeAlertBox(style_ == Style::Alert ? 270 : Screen::main().bounds().width() - 16, "", "").view;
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
  cancelBox_ = nullptr;
  for (const auto& s : std::vector<std::shared_ptr<View>>(view()->subviews())) {
    if (s != box_) box_->addSubview(s);
  }
  // Screens add their actions after asking for view(), so the box's own parts are made again with
  // the actions there are now, under what the screen laid in it.
  for (const auto& p : ownParts_) p->removeFromSuperview();
  ownParts_.clear();
  const Rect screen = Screen::main().bounds();
  const double w = box_->frame().width();
  const auto made = makeAlertBox(w, title_.value_or(""), message_.value_or(""));
  for (const auto& l : std::vector<std::shared_ptr<View>>(made.view->subviews())) ownParts_.push_back(l);
  double y = made.bottom;
  for (const auto& f : textFields_) {
    f->setFrame(Rect(16, y + 4, w - 32, 24));
    ownParts_.push_back(f);
    y += 32;
  }
  y += 12;
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  for (const auto& a : displayedActions()) {
    const bool apart = style_ == Style::ActionSheet && a->style() == AlertAction::Style::Cancel;
    std::shared_ptr<Button> b;
    if (apart) {
      auto made = makeSheetCancelBox(w, a->title());
      cancelBox_ = made.view;
      b = made.button;
    } else {
      b = std::make_shared<Button>(ButtonType::System, Rect(0, y, w, kAlertButtonHeight));
      b->setTitle(a->title());
    }
    if (a->style() == AlertAction::Style::Destructive) b->setTitleColor(Color::systemRed());
    b->setEnabled(a->isEnabled());
    std::weak_ptr<AlertAction> weakAction = a;
    b->addAction(kTouchUpInside, [weakSelf, weakAction](Control&) {
      auto self = std::static_pointer_cast<AlertController>(weakSelf.lock());
      if (self) self->tapAction(weakAction.lock());
    });
    if (apart) continue;
    ownParts_.push_back(b);
    y += kAlertButtonHeight;
  }
  for (std::size_t i = 0; i < ownParts_.size(); ++i) box_->insertSubview(ownParts_[i], i);
  const double x = (screen.width() - w) * 0.5;
  if (style_ == Style::Alert) {
    box_->setFrame(Rect(x, (screen.height() - y) * 0.5, w, y));
    return;
  }
  double bottom = screen.height() - 10;
  if (cancelBox_) {
    cancelBox_->setFrame(Rect(x, bottom - kAlertButtonHeight, w, kAlertButtonHeight));
    view()->addSubview(cancelBox_);
    bottom -= kAlertButtonHeight + kSheetCancelGap;
  }
  box_->setFrame(Rect(x, bottom - y, w, y));
}

}  // namespace platform
