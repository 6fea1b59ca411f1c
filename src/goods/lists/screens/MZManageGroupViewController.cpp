/*
 * A form with one text field that adds a goods group. loadView builds the field and the save
 * button, then viewDidLoad connects them and notes the starting text, against which backToLastVC
 * later judges whether anything would be lost. Saving passes the name to MZTagService and covers
 * the view until the answer comes; success leaves the screen, failure shows a toast and stays.
 */
#include "goods/lists/screens/MZManageGroupViewController.h"

#include "goods/lists/MZTagService.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/PLAlertView.h"

namespace {
using platform::Rect;
constexpr double kFooter = 20;
constexpr double kRow = 44;
}  // namespace

void MZManageGroupViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier, [] {
    auto screen = std::make_shared<MZManageGroupViewController>();
    screen->setStoryboardOrigin(kStoryboard, kIdentifier);
    return screen;
  });
}

void MZManageGroupViewController::loadView() {
  ViewController::loadView();
  const Rect bounds = platform::Screen::main().bounds();
  view()->setFrame(bounds);
  view()->setBackgroundColor(MZColorManager::getColorFromColorString("#F3F4F5"));
  auto row = std::make_shared<platform::View>(Rect(0, kFooter, bounds.width(), kRow));
  row->setBackgroundColor(platform::Color::whiteColor());
  groupNameTF_ = std::make_shared<platform::TextField>(Rect(15, 0, bounds.width() - 30, kRow));
  groupNameTF_->setPlaceholder("请输入分组名称");
  row->addSubview(groupNameTF_);
  view()->addSubview(row);
  // Starts at y 20 + 44 + 20 = 84, leaving the same gap below the field's row as there is above
  // it.
  saveBtn_ = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                Rect(20, kFooter + kRow + kFooter, bounds.width() - 40, kRow));
  saveBtn_->setTitle("保存");
  saveBtn_->setBackgroundImage(MZColorManager::imageWithColor(MZColorManager::getColorFromColorString("#FF5050")));
  saveBtn_->layer().setCornerRadius(4);
  // Clipping makes the background image follow the rounded corners.
  saveBtn_->setClipsToBounds(true);
  view()->addSubview(saveBtn_);
}

void MZManageGroupViewController::viewDidLoad() {
  // Its fields are laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  setTitle(kTitle);
  auto self = std::static_pointer_cast<MZManageGroupViewController>(shared_from_this());
  std::weak_ptr<MZManageGroupViewController> weak = self;
  // Takes the place of the stock back button, so that leaving by it passes through the
  // unsaved-text question.
  navigationItem().setLeftBarButtonItem(
      MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&MZManageGroupViewController::backToLastVC), self));
  saveBtn_->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto held = weak.lock()) held->addGroupList();
  });
  originValue_ = groupNameTF_->text();
}

void MZManageGroupViewController::addGroupList() {
  // The cover is transparent and lies on top of the field and the button, so it takes their
  // touches: the name cannot be sent twice or altered while a request runs.
  maskView_ = std::make_shared<platform::View>(view()->bounds());
  maskView_->setBackgroundColor(platform::Color::clear());
  view()->addSubview(maskView_);
  std::weak_ptr<MZManageGroupViewController> weak =
      std::static_pointer_cast<MZManageGroupViewController>(shared_from_this());
  MZTagService::addTagWithName(groupNameTF_->text(), {[weak](platform::Result<MZTagModel> added) {
                                 auto self = weak.lock();
                                 if (!self) return;
                                 // Uncovered before the result is looked at, so that after a
                                 // failure the typed name can be changed and saved again.
                                 if (self->maskView_) self->maskView_->removeFromSuperview();
                                 self->maskView_.reset();
                                 if (!added) {
                                   MZErrorToast::show(added.error(), "服务器请求错误");
                                   return;
                                 }
                                 self->pop();
                               },
                               "add a group"});
}

void MZManageGroupViewController::backToLastVC() {
  // Compares texts, not edits: a name typed and then erased counts as unchanged and leaves without
  // a question.
  if (groupNameTF_->text() == originValue_) return pop();
  std::weak_ptr<MZManageGroupViewController> weak =
      std::static_pointer_cast<MZManageGroupViewController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("提示", "您的修改还未保存，返回后将会丢失", "取消", {"确定返回"},
                                      [weak](const PLPlatformAlert&, long index) {
                                        // Only index 0 leaves the screen; any other answer keeps
                                        // it and the typed name.
                                        if (index != 0) return;
                                        if (auto self = weak.lock()) self->pop();
                                      });
}

void MZManageGroupViewController::pop() {
  // Does nothing when the screen is not in a navigation controller.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}
