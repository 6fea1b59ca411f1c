/*
 * Builds a 280 by 160 card in code and hands its button's tap to whoever set createBlock.
 * registerNib puts make in the screen registry under kNib, so that the card can be looked up by
 * that name. The button's border, corners and background are not set in make but in
 * willMoveToSuperview, which finds the button through createBtn.
 */
#include "account/screens/MZEmptyTeamView.h"

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZColorManager.h"

std::shared_ptr<MZEmptyTeamView> MZEmptyTeamView::make() {
  auto view = std::make_shared<MZEmptyTeamView>();
  view->setFrame(platform::Rect(0, 0, 280, 160));
  auto text = std::make_shared<platform::Label>(platform::Rect(0, 20, 280, 40));
  text->setText("你还没有店铺");
  text->setTextAlignment(platform::TextAlignment::Center);
  view->button_ = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(40, 90, 200, 44));
  view->button_->setTitle(kCreateTitle);
  view->button_->setTitleColor(platform::Color::whiteColor());
  // The view owns the button and the button owns this action, so a strong capture would form a
  // cycle and keep the card alive.
  std::weak_ptr<MZEmptyTeamView> weak = view;
  view->button_->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
    if (auto self = weak.lock()) self->createTeam(static_cast<platform::Button&>(sender));
  });
  view->addSubview(text);
  view->addSubview(view->button_);
  view->createBtn = view->button_;
  return view;
}

void MZEmptyTeamView::registerNib() {
  platform::ScreenRegistry::shared().registerView(kNib, [] { return make(); });
}

void MZEmptyTeamView::createTeam(platform::Button&) {
  if (createBlock) createBlock();
}

void MZEmptyTeamView::willMoveToSuperview(platform::View* newSuperview) {
  platform::View::willMoveToSuperview(newSuperview);
  auto button = createBtn.lock();
  if (!button) return;
  button->layer().setCornerRadius(4);
  // Without clipping, the square background image set below would cover the rounded corners.
  button->setClipsToBounds(true);
  button->layer().setBorderWidth(0.5);
  button->layer().setBorderColor(platform::Color::rgb255(61, 169, 0));
  button->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(68, 187, 0)));
}
