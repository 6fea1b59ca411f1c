/*
 * Gives the profile editors their ways out: a back arrow that calls the editor's own backAction, a
 * question before unsaved input is dropped, and a completion for the opener to report its save.
 * The question and the completion both end in close.
 */
#include "account/screens/MZUserEditorBase.h"

#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"

void MZUserEditorBase::installBackButton() {
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      [](platform::ViewController& screen) { static_cast<MZUserEditorBase&>(screen).backAction(); }, shared_from_this()));
}

void MZUserEditorBase::close() {
  auto nav = navigationController();
  // Pops only while this editor is the top screen, so a late save reply cannot pop some other
  // screen after the user has left.
  if (nav && !nav->viewControllers().empty() && nav->viewControllers().back().get() == this) nav->popViewController(true);
}

MZUserEditorBase::Completion MZUserEditorBase::closingCompletion() {
  std::weak_ptr<MZUserEditorBase> weakSelf = std::static_pointer_cast<MZUserEditorBase>(shared_from_this());
  return {[weakSelf](const platform::Result<void>& saved) {
            // A failed save leaves the editor open with its input.
            if (!saved) return;
            if (auto me = weakSelf.lock()) me->close();
          },
          "profile editor save"};
}

void MZUserEditorBase::askBeforeLeaving() {
  auto self = std::static_pointer_cast<MZUserEditorBase>(shared_from_this());
  // Below system version 8 the answer arrives through alertViewClickedButtonAtIndex, which knows
  // this alert by its tag; from 8 on the action's handler closes the editor directly.
  if (platform::Application::shared().systemVersionNumber() < 8) {
    auto alert = std::make_shared<platform::AlertView>("提示", kLeaveMessage, std::string("取消"), std::vector<std::string>{"确定返回"});
    alert->setTag(kLeaveAlertTag);
    alert->setDelegate(std::static_pointer_cast<platform::AlertViewDelegate>(self));
    alert->show();
    return;
  }
  std::weak_ptr<MZUserEditorBase> weakSelf = self;
  auto alert = std::make_shared<platform::AlertController>("", kLeaveMessage, platform::AlertController::Style::Alert);
  // No handler: this answer just stays in the editor.
  alert->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Default));
  alert->addAction(std::make_shared<platform::AlertAction>("确定返回", platform::AlertAction::Style::Default,
                                                           [weakSelf](platform::AlertAction&) {
                                                             if (auto me = weakSelf.lock()) me->close();
                                                           }));
  presentViewController(alert, true);
}

void MZUserEditorBase::alertViewClickedButtonAtIndex(platform::AlertView& alert, long index) {
  if (alert.tag() == kLeaveAlertTag && index != alert.cancelButtonIndex()) close();
}
