/*
 * Builds a full-screen picture with two buttons and passes the user's answer to the owner's block.
 * The views are made in loadView, but the picture is fetched later, when the screen appears, so
 * the owner can set imageSourceBlock after the view has loaded. Either block may be left unset.
 */
#include "media/PreviewViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

void PreviewViewController::loadView() {
  // The layout: the picture over the whole screen, the two buttons along its foot.
  const auto screen = platform::Screen::main().bounds();
  auto root = std::make_shared<platform::View>(screen);
  root->setBackgroundColor(platform::Color::black());
  imageView_ = std::make_shared<platform::ImageView>(screen);
  imageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  root->addSubview(imageView_);
  previewImageView = imageView_;

  // The controller owns the buttons and the buttons hold these actions; a strong capture would
  // form a cycle that keeps the screen alive.
  std::weak_ptr<PreviewViewController> weakSelf = std::static_pointer_cast<PreviewViewController>(shared_from_this());
  cancelButton_ = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, screen.height() - 60, screen.width() / 2, 60));
  cancelButton_->addAction(platform::kTouchUpInside, [weakSelf](platform::Control&) {
    if (auto me = weakSelf.lock()) me->cancelBtn_Clicked();
  });
  okButton_ = std::make_shared<platform::Button>(
      platform::ButtonType::Custom, platform::Rect(screen.width() / 2, screen.height() - 60, screen.width() / 2, 60));
  okButton_->addAction(platform::kTouchUpInside, [weakSelf](platform::Control&) {
    if (auto me = weakSelf.lock()) me->okBtn_Clicked();
  });
  root->addSubview(cancelButton_);
  root->addSubview(okButton_);
  setView(root);
}

void PreviewViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  if (!imageSourceBlock) return;
  if (auto view = previewImageView.lock()) view->setImage(imageSourceBlock());
}

void PreviewViewController::okBtn_Clicked() {
  if (chooseResultBlock) chooseResultBlock(true);
}

// The owner hears the answer before the pop starts. Without a result block the button does
// nothing, not even the pop.
void PreviewViewController::cancelBtn_Clicked() {
  if (!chooseResultBlock) return;
  chooseResultBlock(false);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}
