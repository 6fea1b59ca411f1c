/*
 * Lets the user type a brochure's name in one field and hands the text back through saveBlock. The
 * field is filled from name just once, while the view loads, so name has to be set before that.
 * The button reads the field, calls the block and then leaves the screen.
 */
#include "brochures/MZBrochureNameViewController.h"

#include "platform/ui/NavigationController.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"

void MZBrochureNameViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // Its fields are laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  setTitle("宣传册名称");
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  initPageViews();
}

void MZBrochureNameViewController::initPageViews() {
  const double width = view()->bounds().width();
  auto box = std::make_shared<platform::View>(platform::Rect(0, 15, width, 44));
  box->setBackgroundColor(platform::Color::white(1));
  box->layer().setBorderWidth(0.5);
  box->layer().setBorderColor(platform::Color::gray());
  nameTextField = std::make_shared<platform::TextField>(platform::Rect(10, 6, width - 20, 30));
  nameTextField->setFont(platform::Font::system(16));
  nameTextField->setTextColor(platform::Color::rgb255(80, 80, 80));
  nameTextField->setPlaceholder("输入名称，同步设置宣传册背景文字");
  nameTextField->setText(name);
  box->addSubview(nameTextField);
  view()->addSubview(box);

  // The button belongs to this screen and keeps its action, so a strong pointer in the action
  // would keep the screen alive for good.
  std::weak_ptr<MZBrochureNameViewController> weak =
      std::static_pointer_cast<MZBrochureNameViewController>(shared_from_this());
  // The box ends at 15 + 44 = 59, so a top of 69 leaves 10 points between them.
  saveButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(10, 69, width - 20, 40));
  saveButton->setTitle(std::string("完成"));
  saveButton->setTitleColor(platform::Color::white(1));
  saveButton->titleLabel()->setFont(platform::Font::boldSystem(16));
  saveButton->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  saveButton->layer().setCornerRadius(4);
  saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->saveBtnAction();
  });
  view()->addSubview(saveButton);
  nameTextField->becomeFirstResponder();
}

void MZBrochureNameViewController::saveBtnAction() {
  // Before the view has loaded there is no field, and name stands in for it.
  const std::string text = nameTextField ? nameTextField->text() : name;
  // The notice does not stop the save: an empty text still reaches saveBlock and the screen
  // closes.
  if (text.empty()) MZNotificationManager::showNotificationwith("请设置宣传册名称");
  if (saveBlock) saveBlock(text);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}
