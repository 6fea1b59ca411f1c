/*
 * Builds the editor for one quick reply, checks the typed text when the user saves and sends a
 * changed copy to the reply service. The opener has to set state and quickReply before the view
 * loads, because viewDidLoad reads both to fill the text box and choose the title. A save that
 * succeeds leaves through disappearSelf, while a failed one shows the error and keeps the editor
 * open with the typed text.
 */
#include "chat/screens/MZReplyInfoViewController.h"

#include "chat/MZQuickReplyService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZViewControllerLoader.h"

void MZReplyInfoViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  // The text box is placed from the top of what shows, not under the bar.
  setExtendsUnderTopBars(false);
  // Adding starts blank even if the opener passed a reply. The next line covers editing with none
  // passed, so quickReply holds a value from here on.
  if (state == 1) quickReply = QuickReplyModel{};
  if (!quickReply) quickReply = QuickReplyModel{};
  setTitle(state == 1 ? kAddTitle : kEditTitle);
  auto bounds = view()->bounds();
  text_ = std::make_shared<platform::TextView>(platform::Rect(10, 10, bounds.width() - 20, 160));
  text_->setFont(platform::Font::system(16));
  text_->setText(quickReply->content);
  text_->setDelegate(std::weak_ptr<platform::TextViewDelegate>(std::static_pointer_cast<MZReplyInfoViewController>(shared_from_this())));
  view()->addSubview(text_);
  contentTxt = text_;
  std::weak_ptr<MZReplyInfoViewController> weak = std::static_pointer_cast<MZReplyInfoViewController>(shared_from_this());
  saveItem = std::make_shared<platform::BarButtonItem>(kSaveTitle, platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
    if (auto self = weak.lock()) self->saveAction();
  });
  navigationItem().setRightBarButtonItem(saveItem);
  text_->becomeFirstResponder();
}

void MZReplyInfoViewController::saveAction() {
  const auto typed = text_ ? text_->text() : std::string();
  // Unchanged text closes the editor without a request. Adding is left out because a blank new
  // reply equals its empty content and would close here instead of reaching the alert below.
  if (quickReply && typed == quickReply->content && state != 1) return disappearSelf();
  if (typed.empty()) {
    std::make_shared<platform::AlertView>("", kEmptyText, std::string("知道了"))->show();
    return;
  }
  // Disabled until the answer comes, so a second tap cannot send the same text twice. The callback
  // enables it again on success and on failure.
  saveItem->setEnabled(false);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // A copy goes to the server; the editor's reply takes the text only once it is saved.
  QuickReplyModel edited = quickReply.value_or(QuickReplyModel{});
  edited.content = typed;
  std::weak_ptr<MZReplyInfoViewController> weak = std::static_pointer_cast<MZReplyInfoViewController>(shared_from_this());
  MZQuickReplyService::updateReply(edited, {[weak, edited](platform::Result<void> saved) {
                                             auto self = weak.lock();
                                             if (!self) return;
                                             self->saveItem->setEnabled(true);
                                             MZViewControllerLoader::dismissInView(self->view());
                                             if (!saved) {
                                               MZErrorToast::show(saved.error(), std::string(kDefaultError));
                                               return;
                                             }
                                             self->quickReply = edited;
                                             MZServiceEnvironment::showToast(kSavedText);
                                             platform::RunLoop::main().post([weak] {
                                               if (auto me = weak.lock()) me->disappearSelf();
                                             });
                                           },
                                           "save quick reply"});
}

// The block runs before the pop, after a save and also after an unchanged close, so a call to it
// does not prove that anything was saved.
void MZReplyInfoViewController::disappearSelf() {
  if (disappearBlock) disappearBlock();
  if (auto nav = navigationController()) nav->popViewController(true);
}

// Leaving during a save takes the loading view down here, since the callback returns early once
// the screen is gone. The request itself is not cancelled.
void MZReplyInfoViewController::viewWillDisappear(bool animated) {
  MZViewControllerLoader::dismissInView(view());
  platform::ViewController::viewWillDisappear(animated);
}
