/*
 * Edits the memo of a trade within a length limit and sends it to the order service. The text on
 * opening is kept in shownMemo_, and both saving and cancelling compare against it to tell whether
 * anything was edited. Typing passes through the text view's delegate methods, which cut the text
 * to the limit and refresh the count of remaining characters. Saving and deleting meet in
 * saveComment, which changes the trade's memo only after the service accepts it and then leaves
 * the screen. Lengths are counted in UTF-16 units throughout, so an emoji may take two or more.
 */
#include "orders/MZOrderCommentViewController.h"

#include <chrono>

#include "account/MZTalkingDataManager.h"
#include "goods/MZGoodsLook.h"
#include "orders/MZOrderLook.h"
#include "orders/MZOrderService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

// A stored limit of 0 means that none was set; the default is then written in on the first call
// and used from there on.
std::size_t MZOrderCommentViewController::commentMaxLength() {
  if (commentMaxLength_ == 0) commentMaxLength_ = kDefaultMaxLength;
  return commentMaxLength_;
}

// Returns a reference, so the empty text for a missing order is static: a local string would be
// gone by the time the caller reads it.
const std::string& MZOrderCommentViewController::storedMemo() const {
  static const std::string none;
  return order ? order->trade_memo : none;
}

void MZOrderCommentViewController::viewDidLoad() {
  setTitle("订单备注");
  std::weak_ptr<MZOrderCommentViewController> weak =
      std::static_pointer_cast<MZOrderCommentViewController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      "取消", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto self = weak.lock()) self->cancel();
      }));
  view()->setBackgroundColor(MZGoodsLook::background());
  const double width = view()->bounds().width();
  // The form lies in a scroll view, the view's first: it starts below the translucent bar as a
  // list does. The text view, first itself, took the bar's inset and scrolled its words under it.
  auto content = std::make_shared<platform::ScrollView>(view()->bounds());
  content->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // The delete button ends at 254 + 44 = 298, so a height of 310 leaves 12 points below it when
  // the content has to scroll.
  content->setContentSize({width, 310});
  view()->insertSubview(content, 0);
  updateScrollViewInsets();

  textView = std::make_shared<platform::TextView>(platform::Rect(0, 15, width, 150));
  textView->setTextContainerInset({5, 8, 5, 8});
  textView->setFont(platform::Font::system(16));
  textView->setDelegate(std::dynamic_pointer_cast<platform::TextViewDelegate>(shared_from_this()));
  content->addSubview(textView);
  remainingLengthLabel = std::make_shared<platform::Label>();
  remainingLengthLabel->setFrame(platform::Rect(width - 60, 170, 45, 20));
  remainingLengthLabel->setTextAlignment(platform::TextAlignment::Right);
  remainingLengthLabel->setTextColor(MZGoodsLook::greyText());
  content->addSubview(remainingLengthLabel);

  saveButton = MZOrderLook::primaryButton(platform::Rect(15, 200, width - 30, 44), "保存", [weak] {
    if (auto self = weak.lock()) self->saveAction();
  });
  content->addSubview(saveButton);
  deleteButton = std::make_shared<platform::Button>();
  deleteButton->setFrame(platform::Rect(15, 254, width - 30, 44));
  deleteButton->setTitle(std::string("删除备注"));
  deleteButton->setTitleColor(MZGoodsLook::accent());
  deleteButton->setTitleColor(MZGoodsLook::accent(), platform::kStateHighlighted);
  deleteButton->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(200, 200, 200)),
                                   platform::kStateHighlighted);
  deleteButton->layer().setBorderWidth(1);
  deleteButton->layer().setBorderColor(MZGoodsLook::accent());
  deleteButton->layer().setCornerRadius(4);
  // Keeps the square highlighted background image inside the rounded corners.
  deleteButton->setClipsToBounds(true);
  // Decided once, on loading, from the trade's memo and not from the text being typed: a trade
  // without a memo has nothing to delete.
  deleteButton->setHidden(storedMemo().empty());
  deleteButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->deleteComment();
  });
  content->addSubview(deleteButton);

  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // Lets the touch go on to the view beneath, so that a tap on a button both puts the keyboard
  // away and presses the button.
  tap->setCancelsTouchesInView(false);
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->view()->endEditing(true);
  });
  view()->addGestureRecognizer(tap);
  for (auto direction : {platform::SwipeGestureRecognizer::Direction::Up, platform::SwipeGestureRecognizer::Direction::Down}) {
    auto swipe = std::make_shared<platform::SwipeGestureRecognizer>(direction);
    swipe->setCancelsTouchesInView(false);
    swipe->addAction([weak](platform::GestureRecognizer&) {
      if (auto self = weak.lock()) self->view()->endEditing(true);
    });
    view()->addGestureRecognizer(swipe);
  }

  // Only the text is cut: the trade keeps its stored memo until a save is accepted, and leaving
  // the cut text as it was neither asks nor sends (sending it would lose the memo's end).
  shownMemo_ = platform::utf16Prefix(storedMemo(), commentMaxLength());
  textView->setText(shownMemo_);
  textView->scrollRangeToVisible({0, 0});
  refreshRemaining();
}

// The lengths are unsigned, so the subtraction is made only when the text is below the limit;
// otherwise the count would wrap round to a huge number instead of showing 0.
void MZOrderCommentViewController::refreshRemaining() {
  const auto length = platform::utf16Length(textView->text());
  const auto limit = commentMaxLength();
  remainingLengthLabel->setText(std::to_string(length >= limit ? 0 : limit - length));
}

// Accepts a change that fits and otherwise puts in as much of it as there is room for. With a
// limit of 10, a text of 8, 2 units selected and 6 typed, kept is 6 and room is 4, so the first 4
// units replace the selection and the text ends at 10.
bool MZOrderCommentViewController::textViewShouldChangeText(platform::TextView& view, platform::TextRange range,
                                                            const std::string& typed) {
  const auto text = platform::toUtf16(view.text());
  // Limiting the range to the text keeps the unsigned subtractions below from wrapping when the
  // range reaches past the end.
  const auto location = std::min(range.location, text.size());
  const auto replaced = std::min(range.length, text.size() - location);
  const auto kept = text.size() - replaced;
  const auto limit = commentMaxLength();
  if (kept + platform::utf16Length(typed) <= limit) return true;
  // With no room left the prefix is empty, yet the selected part is still removed by the
  // replacement.
  const auto room = kept >= limit ? 0 : limit - kept;
  view.setText(platform::utf16Replace(view.text(), {location, replaced}, platform::utf16Prefix(typed, room)));
  refreshRemaining();
  // The shortened text is already in the view; returning true would let the view apply the full
  // typed text on top of it.
  return false;
}

// Catches a text that is still too long after a change has been made, then updates the count. The
// text is set again only when it is over the limit, so ordinary typing is left undisturbed.
void MZOrderCommentViewController::textViewDidChange(platform::TextView& view) {
  if (platform::utf16Length(view.text()) > commentMaxLength()) view.setText(platform::utf16Prefix(view.text(), commentMaxLength()));
  refreshRemaining();
}

// A text over the limit is reported and not sent, and an unedited one closes the screen without a
// request. Text that was cleared by hand goes out as an empty memo, just as deleteComment sends
// it.
void MZOrderCommentViewController::saveAction() {
  const auto& text = textView->text();
  if (platform::utf16Length(text) > commentMaxLength()) {
    auto alert = std::make_shared<platform::AlertController>(std::string("错误"),
                                                             "最多可输入" + std::to_string(commentMaxLength()) + "个字的备注信息",
                                                             platform::AlertController::Style::Alert);
    alert->addAction(std::make_shared<platform::AlertAction>("知道了", platform::AlertAction::Style::Cancel));
    presentViewController(alert, true);
    return;
  }
  if (text == shownMemo_) {
    dismissKeyboradAndQuit();
    return;
  }
  view()->endEditing(true);
  saveComment(text);
}

void MZOrderCommentViewController::deleteComment() {
  view()->endEditing(true);
  saveComment("");
}

// The memo is copied into the callback because the reply comes back after the caller's string may
// have gone. On failure the trade keeps its old memo and the screen stays open with the typed
// text, ready for another try.
void MZOrderCommentViewController::saveComment(const std::string& memo) {
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZOrderCommentViewController> weak =
      std::static_pointer_cast<MZOrderCommentViewController>(shared_from_this());
  const std::optional<std::string> tid = order ? std::optional<std::string>(order->tid) : std::nullopt;
  MZOrderService::updateTradeMemoWithTid(tid, memo, {[weak, memo](platform::Result<bool> done) {
                                                       // Comes before the check on the controller, so the
                                                       // loading indicator is removed even if the screen
                                                       // has gone in the meantime.
                                                       MZViewControllerLoader::dismiss();
                                                       auto self = weak.lock();
                                                       if (!self) return;
                                                       if (!done) {
                                                         MZErrorToast::show(done.error());
                                                         return;
                                                       }
                                                       MZTalkingDataManager::sendOrderEventType("memo");
                                                       self->order->trade_memo = memo;
                                                       self->dismissKeyboradAndQuit();
                                                     },
                                                     "trade memo"});
}

// Leaves at once when the text equals what was shown on opening; otherwise it asks first. The
// keyboard is put away before the alert, and choosing to continue brings it back by making the
// text view first responder again.
void MZOrderCommentViewController::cancelAction() {
  if (textView->text() == shownMemo_) {
    dismissKeyboradAndQuit();
    return;
  }
  view()->endEditing(true);
  std::weak_ptr<MZOrderCommentViewController> weak =
      std::static_pointer_cast<MZOrderCommentViewController>(shared_from_this());
  // Presented from this screen: the shared alert looks for its presenter below modal screens.
  auto alert = std::make_shared<platform::AlertController>(std::nullopt, std::string("放弃此次编辑吗"),
                                                           platform::AlertController::Style::Alert);
  alert->addAction(std::make_shared<platform::AlertAction>("继续编辑", platform::AlertAction::Style::Cancel,
                                                           [weak](platform::AlertAction&) {
                                                             if (auto self = weak.lock()) self->textView->becomeFirstResponder();
                                                           }));
  alert->addAction(std::make_shared<platform::AlertAction>("放弃编辑", platform::AlertAction::Style::Default,
                                                           [weak](platform::AlertAction&) {
                                                             // Calls quit directly, without the delay, as the
                                                             // keyboard was already put away before the alert
                                                             // appeared.
                                                             if (auto self = weak.lock()) self->quit();
                                                           }));
  presentViewController(alert, true);
}

// With the keyboard up, closing waits for kQuitDelay so that the keyboard can go first; without it
// the screen closes at once. The delay is in seconds and is turned into whole milliseconds, so
// 0.25 would become 250. The weak pointer covers a screen that goes away during the wait.
void MZOrderCommentViewController::dismissKeyboradAndQuit() {
  if (!textView->isFirstResponder()) {
    quit();
    return;
  }
  view()->endEditing(true);
  std::weak_ptr<MZOrderCommentViewController> weak =
      std::static_pointer_cast<MZOrderCommentViewController>(shared_from_this());
  platform::RunLoop::main().schedule(std::chrono::milliseconds(static_cast<int>(kQuitDelay * 1000)), [weak] {
    if (auto self = weak.lock()) self->quit();
  });
}

// Handles both ways the screen can be shown. The presenter is checked first, so a screen that has
// both a presenter and a navigation controller is dismissed, not popped; with neither, nothing
// happens.
void MZOrderCommentViewController::quit() {
  if (presentingViewController()) {
    dismissViewController(true);
  } else if (auto nav = navigationController()) {
    nav->popViewController(true);
  }
}
