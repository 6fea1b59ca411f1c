/*
 * Shows htmlString as raw text and reports the result through completionBlock. The opener must set
 * htmlString and hasComponents before the view loads, since both are read only then.
 */
#include "goods/MZDescriptionTextController.h"

#include "goods/MZGoodsLook.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"

void MZDescriptionTextController::viewDidLoad() {
  setTitle("商品图文描述");
  view()->setBackgroundColor(MZGoodsLook::background());
  auto self = std::static_pointer_cast<MZDescriptionTextController>(shared_from_this());
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZDescriptionTextController::done), "完成", std::nullopt, self));
  textView = std::make_shared<platform::TextView>(view()->bounds());
  textView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  textView->setFont(platform::Font::system(16));
  textView->setText(htmlString);
  // Parts made on the web cannot be edited here; the text stays as it came.
  textView->setEditable(!hasComponents);
  view()->addSubview(textView);
}

// The block gets the text before the screen is popped, even when editing was disabled. htmlString
// itself is not updated, so the block is the only way out for changes.
void MZDescriptionTextController::done() {
  if (completionBlock) completionBlock(textView->text(), {});
  if (auto nav = navigationController()) nav->popViewController(true);
}
