// The lower half of the chat screen: the input bar and its growing text box, the panels that take
// the keyboard's place (emoji keyboard, function buttons, hold-to-talk), sending text, pictures and
// recordings, quick replies, resend or delete of a failed message, and the reception state as the
// chat shows it (input bar or offline view).
#include <algorithm>
#include <cmath>
#include <optional>

#include "chat/MZPostMessage.h"
#include "chat/screens/FunctionsBoard.h"
#include "chat/screens/MZAdminChangeStatusView.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatScreens.h"
#include "media/PLVelmarImagePicker.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/ui/Accessibility.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZServiceEnvironment.h"

namespace {

using Weak = std::weak_ptr<MZChatViewController>;

// A picture that cannot be loaded comes back as null rather than as an error, and the callers pass
// it on unchecked.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto image = platform::ImageCodec::named(name);
  return image ? *image : nullptr;
}

// Picture and spoken label change together, so a button that turns from opening a panel into
// bringing back the keyboard is also announced by its present role.
void show(platform::Button& button, MZChatInput::Picture look) {
  button.setImage(picture(look.file));
  platform::accessibility::setLabel(button, look.label);
}

// The box's and the emoji keyboard's delegate: everything goes to the screen, held weakly.
class InputHandlers : public platform::TextViewDelegate, public platform::EmojiKeyboardViewDelegate {
 public:
  // The screen owns this object through input.handlers, so a strong pointer back would form a
  // cycle and keep both alive. Each callback locks the pointer and does nothing once the screen is
  // gone.
  explicit InputHandlers(Weak screen) : screen_(std::move(screen)) {}

  // Returning false refuses the edit, so the newline never reaches the text that is about to be
  // sent. Only a change that is exactly one newline counts as the return key; longer text with a
  // newline inside it goes into the box as it is.
  bool textViewShouldChangeText(platform::TextView&, platform::TextRange, const std::string& text) override {
    // The return key sends; it never breaks the line.
    if (text == "\n") {
      if (auto s = screen_.lock()) s->sendButtonPressed();
      return false;
    }
    return true;
  }
  void textViewDidChange(platform::TextView&) override {
    if (auto s = screen_.lock()) s->textViewDidChange();
  }
  // This flag and its reset below are what keyboardWillBeHidden checks to ignore hide
  // notifications that arrive while this box is not being edited.
  void textViewDidBeginEditing(platform::TextView&) override {
    if (auto s = screen_.lock()) s->input.editing = true;
  }
  void textViewDidEndEditing(platform::TextView&) override {
    if (auto s = screen_.lock()) s->input.editing = false;
  }

  void emojiKeyBoardViewDidUseEmoji(platform::EmojiKeyboardView&, const std::string& emoji) override {
    // Appended at the end; the box's height follows at the next edit.
    if (auto s = screen_.lock()) s->input.chatTxt->setText(s->input.chatTxt->text() + emoji);
  }
  void emojiKeyBoardViewDidPressBackSpace(platform::EmojiKeyboardView&) override {
    if (auto s = screen_.lock()) s->input.chatTxt->deleteBackward();
  }
  void emojiKeyBoardViewDidPressSend(platform::EmojiKeyboardView&) override {
    if (auto s = screen_.lock()) s->sendButtonPressed();
  }
  // The index is checked for a negative value before the cast, which would otherwise turn it into
  // a huge number. emojiPanel fills the name lists only after it has built the keyboard, so a
  // request made before that finds them empty and gets null.
  std::shared_ptr<platform::Image> imageForSelectedCategory(platform::EmojiKeyboardView&, int category) override {
    auto s = screen_.lock();
    if (!s || category < 0 || static_cast<std::size_t>(category) >= s->input.emojiTabsSelected.size()) return nullptr;
    return picture(s->input.emojiTabsSelected[static_cast<std::size_t>(category)]);
  }
  std::shared_ptr<platform::Image> imageForNonSelectedCategory(platform::EmojiKeyboardView&, int category) override {
    auto s = screen_.lock();
    if (!s || category < 0 || static_cast<std::size_t>(category) >= s->input.emojiTabs.size()) return nullptr;
    return picture(s->input.emojiTabs[static_cast<std::size_t>(category)]);
  }
  std::shared_ptr<platform::Image> backSpaceButtonImage(platform::EmojiKeyboardView&) override {
    return picture(MZChatInput::kBackspacePicture);
  }

 private:
  Weak screen_;
};

// A top hairline: a bordered layer one point wider at each end than the view, so only its top
// edge shows.
void addTopLine(platform::View& view, double width) {
  // For a view 320 wide and 50 high the layer runs from x -1 to 321 and down to 50.5, so the
  // half-point side borders and the bottom border all fall outside the view's own bounds.
  auto line = std::make_shared<platform::Layer>(platform::Rect(-1, 0, width + 2, view.frame().height() + 0.5));
  line->setBorderWidth(0.5);
  line->setBorderColor(platform::Color::rgb255(232, 233, 235));
  view.layer().addSublayer(line);
}

// Makes a button that calls a member function of the screen. The action holds the screen weakly,
// because the screen owns the button. With no look given the button gets neither picture nor
// label, which suits one that carries a title.
std::shared_ptr<platform::Button> barButton(std::optional<MZChatInput::Picture> look, platform::Rect frame, Weak weak,
                                            void (MZChatViewController::*action)()) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  if (look) show(*button, *look);
  button->addAction(platform::kTouchUpInside, [weak, action](platform::Control&) {
    if (auto s = weak.lock()) ((*s).*action)();
  });
  return button;
}

// Runs the second half of a panel switch after the delay, on the main queue.
void later(Weak weak, std::function<void(MZChatViewController&)> work) {
  // The pause lets the box give up the keyboard before the next panel is chosen. Whatever the work
  // needs to know about the state at the press has to be captured by the caller, since
  // keyboardWillBeHidden may have changed that state by the time the work runs.
  platform::RunLoop::main().schedule(std::chrono::milliseconds(50), [weak, work = std::move(work)] {
    if (auto s = weak.lock()) work(*s);
  });
}

}  // namespace

// Builds the input bar and the offline view, then shows one of them. The screen must already be
// owned by a shared_ptr, for shared_from_this, and have its view, whose width sizes everything.
// The frames given here are starting values; layoutInput sets the final ones.
void MZChatViewController::initInputViews() {
  auto& in = input;
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  auto handlers = std::make_shared<InputHandlers>(weak);
  // The text box and the emoji keyboard are given only weak pointers to the handlers. Without this
  // owning reference the object would die at the end of the method and typing would reach nobody.
  in.handlers = handlers;
  const double width = view()->bounds().width();

  in.inputTB = std::make_shared<platform::View>(platform::Rect(0, 0, width, in.toolBarHeightCons));
  in.inputTB->setBackgroundColor(platform::Color::rgb255(248, 248, 248));
  in.recordBtn = barButton(MZChatInput::kVoicePicture, platform::Rect(4, 7, 36, 36), weak, &MZChatViewController::recordBtnAction);
  in.inputV = std::make_shared<platform::View>(platform::Rect(42, 7, width - MZChatInput::kWidthLeftOut, in.chatTxtHeightCons));
  in.chatTxtBackView = std::make_shared<platform::View>(platform::Rect(0, 0, in.inputV->frame().width(), in.chatTxtHeightCons));
  in.chatTxtBackView->setBackgroundColor(platform::Color::whiteColor());
  in.chatTxt = std::make_shared<platform::TextView>(platform::Rect(0, 0, in.inputV->frame().width(), in.chatTxtHeightCons));
  in.chatTxt->setFont(platform::Font::system(16));
  in.chatTxt->setReturnKeyType(platform::ReturnKeyType::Send);
  in.chatTxt->setDelegate(std::weak_ptr<platform::TextViewDelegate>(handlers));
  in.chatTxt->layer().setCornerRadius(4);
  in.chatTxt->layer().setBorderWidth(0.5);
  in.chatTxt->layer().setBorderColor(platform::Color::rgb255(180, 180, 180));
  in.chatTxtBackView->addSubview(in.chatTxt);
  in.inputV->addSubview(in.chatTxtBackView);
  // The two right-hand buttons are placed from the right edge: on a 320-point screen the emoji
  // button spans 242 to 278 and the plus button 280 to 316, leaving a gap of 2 between them.
  in.emojiBBI = barButton(MZChatInput::kEmojiPicture, platform::Rect(width - 78, 7, 36, 36), weak,
                          &MZChatViewController::changeEmojiOrKeyboard);
  in.quickReplyBBI = barButton(MZChatInput::kPlusPicture, platform::Rect(width - 40, 7, 36, 36), weak,
                               &MZChatViewController::boardBtnAction);
  // The reception switch of the bar is kept out of sight: the offline view's button is the way to
  // change the state, through the chooser that sends it.
  in.onlineBtn = barButton(MZChatInput::Picture{"online_message", ""}, platform::Rect(0, 0, 1, 1), weak, &MZChatViewController::onlineBtnAction);
  in.onlineBtn->setHidden(true);
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{in.recordBtn, in.inputV, in.emojiBBI, in.quickReplyBBI, in.onlineBtn}) {
    in.inputTB->addSubview(v);
  }
  view()->addSubview(in.inputTB);
  addTopLine(*in.inputTB, width);

  in.offlineView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 50));
  in.offlineView->setBackgroundColor(platform::Color::rgb255(248, 248, 248));
  auto offlineLabel = std::make_shared<platform::Label>(platform::Rect(12, 15, width - 120, 20));
  offlineLabel->setText(MZChatInput::kOfflineText);
  offlineLabel->setFont(platform::Font::system(13));
  in.offlineView->addSubview(offlineLabel);
  // No picture is set here: switchToChat makes the coloured background when the offline view is
  // first shown.
  in.changeStatusButton = barButton(std::nullopt, platform::Rect(width - 96, 10, 84, 30), weak, &MZChatViewController::changeStatus);
  in.changeStatusButton->setTitle(std::string(MZChatInput::kChangeStatusTitle));
  in.changeStatusButton->layer().setCornerRadius(4);
  in.changeStatusButton->layer().setMasksToBounds(true);
  in.changeStatusButton->layer().setBorderWidth(0.5);
  in.changeStatusButton->layer().setBorderColor(platform::Color::rgb255(208, 212, 214));
  in.offlineView->addSubview(in.changeStatusButton);
  view()->addSubview(in.offlineView);
  addTopLine(*in.offlineView, width);

  // Only the stored value "0" means offline. Any other value, an empty one included, shows the
  // input bar.
  const auto state = MZPreferenceDataManager::sharedInstance().statusFromUserInfo();
  switchToChat(state != "0");
  // switchToChat changes only what is on screen, so the flag has to be set beside it, as
  // changeStatus does too.
  in.isOnline = state != "0";
  // The emoji keyboard and the functions board are made on their first showing: most openings
  // never show them, and making them was much of the cost of opening a conversation.
  layoutInput();
}

// Makes the emoji keyboard on the first call and returns the same one afterwards. Until then
// input.emojiKeyboardView is null, which code comparing it with input.inputView has to allow for.
std::shared_ptr<platform::EmojiKeyboardView> MZChatViewController::emojiPanel() {
  auto& in = input;
  if (in.emojiKeyboardView) return in.emojiKeyboardView;
  in.emojiKeyboardView = std::make_shared<platform::EmojiKeyboardView>(
      platform::Rect(0, 0, view()->bounds().width(), MZChatInput::kPanelHeight),
      std::weak_ptr<platform::EmojiKeyboardViewDelegate>(std::static_pointer_cast<InputHandlers>(in.handlers)));
  in.emojiKeyboardView->setAutoresizingMask(platform::View::kFlexibleHeight);
  in.emojiTabs = {"emoji_recent_selected.png", "emoji_face_selected.png", "emoji_other_selected.png", "emoji_animal_selected.png"};
  in.emojiTabsSelected = {"emoji_recent.png", "emoji_face.png", "emoji_other.png", "emoji_animal.png"};
  // The name lists must be filled before this call, because the keyboard asks the handlers for its
  // tab pictures and they look them up there.
  in.emojiKeyboardView->reload();
  // The loop stops at the shorter of the two lists, so a keyboard with more tabs than labels
  // leaves the extra tabs unlabelled instead of reading past the array.
  for (std::size_t i = 0; i < in.emojiKeyboardView->tabs.size() && i < std::size(MZChatInput::kEmojiCategoryLabels); ++i) {
    platform::accessibility::setLabel(*in.emojiKeyboardView->tabs[i], MZChatInput::kEmojiCategoryLabels[i]);
  }
  platform::accessibility::setLabel(*in.emojiKeyboardView->backspaceButton, MZChatInput::kBackspaceLabel);
  return in.emojiKeyboardView;
}

// Makes the board once and keeps it. One board serves two pages, chosen with setType: 0 for the
// function buttons and 1 for hold-to-talk, so its being the current panel does not by itself tell
// which page is up.
std::shared_ptr<FunctionsBoard> MZChatViewController::functionsPanel() {
  auto& in = input;
  if (in.functionsBoard) return in.functionsBoard;
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  auto loaded = platform::ScreenRegistry::shared().loadView(FunctionsBoard::kNib);
  // A failed load and a loaded view of another class both end as null here, and the board is then
  // built in code on the next line.
  in.functionsBoard = loaded ? std::dynamic_pointer_cast<FunctionsBoard>(*loaded) : nullptr;
  if (!in.functionsBoard) in.functionsBoard = FunctionsBoard::make();
  in.functionsBoard->setClickBlock([weak](long tag) {
    auto s = weak.lock();
    if (!s) return;
    if (tag == FunctionsBoard::kCameraTag) return s->showCamera();
    if (tag == FunctionsBoard::kAlbumTag) return s->showAlubm();
    // Every tag other than the camera's and the album's opens the quick replies.
    s->showQuickReply();
  });
  // A recording starts with no other recording playing.
  in.functionsBoard->setRecordBeginBlock([weak] {
    if (auto s = weak.lock()) s->playerStopPlay();
  });
  in.functionsBoard->setRecordOverBlock([weak](bool finished, std::optional<std::filesystem::path> amr) {
    auto s = weak.lock();
    // A recording is sent only if it was finished and has a file; a broken-off one is dropped
    // without a message.
    if (s && finished && amr) s->sendVoiceWithPath(*amr);
  });
  return in.functionsBoard;
}

// Puts the copied text into the box in place of what is there. The layout comes first because
// textViewDidChange measures the text against the box's current width, and that method is called
// by hand so that the height follows the new text.
void MZChatViewController::putCopiedString() {
  if (copiedString.empty()) return;
  input.chatTxt->setText(copiedString);
  layoutInput();
  textViewDidChange();
  input.chatTxt->becomeFirstResponder();
}

// Works out the frames of the bar, box, table and panels from the values in input, so other
// methods change those values and then call this; it can be run any number of times. Before
// initInputViews has built the bar it returns at once.
void MZChatViewController::layoutInput() {
  auto& in = input;
  if (!in.inputTB || !view()) return;
  const auto bounds = view()->bounds();
  // With a view 568 high, a keyboard of 216 and a bar of 50, the bar's top is at 302. The bottom
  // distance is 0 when nothing is raised.
  const double barTop = bounds.height() - in.toolBarBottomCons - in.toolBarHeightCons;
  in.inputTB->setFrame(platform::Rect(0, barTop, bounds.width(), in.toolBarHeightCons));
  in.offlineView->setFrame(platform::Rect(0, bounds.height() - 50, bounds.width(), 50));
  in.inputV->setFrame(platform::Rect(42, 7, bounds.width() - MZChatInput::kWidthLeftOut, in.chatTxtHeightCons));
  in.chatTxtBackView->setFrame(platform::Rect(0, 0, in.inputV->frame().width(), in.chatTxtHeightCons));
  in.chatTxt->setFrame(platform::Rect(0, 0, in.inputV->frame().width(), in.chatTxtHeightCons));
  for (const auto& button : {in.recordBtn, in.emojiBBI, in.quickReplyBBI}) {
    auto f = button->frame();
    // The buttons keep their distance from the bottom of the bar while the box grows upwards: y is
    // 7 in a bar of 50 and 43 in a bar of 86.
    button->setFrame(platform::Rect(f.x(), in.toolBarHeightCons - 43, f.width(), f.height()));
  }
  // The table ends where the visible one of the two bottom views begins, so the hidden flags must
  // be set before the layout runs, as switchToChat does.
  const double tableBottom = in.offlineView->isHidden() ? barTop : bounds.height() - 50;
  // The invitation strip, while shown, lies above the table.
  const auto strip = hintView.lock();
  const double tableTop = strip && !strip->isHidden() ? strip->frame().maxY() : 0;
  // The height is held at zero or above for the case where a raised bar reaches higher than the
  // bottom of the strip.
  if (auto table = chatTable.lock()) table->setFrame(platform::Rect(0, tableTop, bounds.width(), std::max(0.0, tableBottom - tableTop)));
  // The panel in the keyboard's place rises with the box's keyboard, where the keyboard would be.
  const bool showPanel = in.inputView && in.chatTxt->isFirstResponder();
  // Either panel may still be null because they are made on demand. The one that is not current is
  // taken out of the view, so the two are never up together.
  for (const auto& panel : std::vector<std::shared_ptr<platform::View>>{in.emojiKeyboardView, in.functionsBoard}) {
    if (!panel) continue;
    if (showPanel && panel == in.inputView) {
      panel->setFrame(platform::Rect(0, bounds.height() - in.toolBarBottomCons, bounds.width(), MZChatInput::kPanelHeight));
      if (!panel->superview()) view()->addSubview(panel);
    } else if (panel->superview()) {
      panel->removeFromSuperview();
    }
  }
}

void MZChatViewController::configureInputCell(MZChatBubbleCell& cell) {
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  // Index 1 resends the message and index 0 deletes it; any other index does nothing. The screen's
  // register_type is read at the time of the press, not when the cell is set up.
  cell.resendBlock = [weak](long index, MZChatBubbleCell& which) {
    auto s = weak.lock();
    if (!s) return;
    if (index == 1) return which.resendCurrentMessageWithFans_type(s->register_type);
    if (index == 0) s->deleteOneCell(which);
  };
}

// A "pelora" type in either the user record or the list row settles it. The screen's own
// register_type counts only when both of those are empty: with a user type of "other", a screen
// type of "pelora" still gives false.
bool MZChatViewController::isPeLoraUser() const {
  const auto userType = user ? user->register_type.value_or("") : std::string();
  const auto rowType = userMessage ? userMessage->register_type.value_or("") : std::string();
  if (userType == "pelora" || rowType == "pelora") return true;
  return userType.empty() && rowType.empty() && register_type == "pelora";
}

// ---- panels

void MZChatViewController::changeEmojiOrKeyboard() {
  auto& in = input;
  show(*in.quickReplyBBI, MZChatInput::kPlusPicture);
  show(*in.recordBtn, MZChatInput::kVoicePicture);
  // Taken before anything is reset, because keyboardWillBeHidden also clears inputView. The first
  // test is needed since both pointers are null before the emoji keyboard is made, and two nulls
  // would compare as an open panel.
  const bool emojiOpen = in.inputView && in.inputView == in.emojiKeyboardView;
  if (emojiOpen) in.inputView.reset();
  if (in.chatTxt->isFirstResponder()) {
    // Tells keyboardWillBeHidden that this hide is the first half of a switch. It is set before
    // resignFirstResponder so that it already holds if the notification arrives during that call;
    // otherwise the bar would drop and rise again.
    in.isShowingKeyboard = true;
    in.chatTxt->resignFirstResponder();
  }
  later(std::static_pointer_cast<MZChatViewController>(shared_from_this()), [emojiOpen](MZChatViewController& s) {
    auto& in = s.input;
    if (emojiOpen) {
      in.inputView.reset();
      show(*in.emojiBBI, MZChatInput::kEmojiPicture);
    } else {
      in.inputView = s.emojiPanel();
      show(*in.emojiBBI, MZChatInput::kKeyboardPicture);
    }
    // This first layout takes down the old panel while the box has no focus; the one after
    // becomeFirstResponder puts up the panel now in inputView.
    s.layoutInput();
    in.chatTxt->becomeFirstResponder();
    s.layoutInput();
  });
}

// Switches between the function buttons and the keyboard in the same two halves as the emoji
// button. The plus button and the microphone button share one board, so each resets the other's
// picture.
void MZChatViewController::boardBtnAction() {
  auto& in = input;
  show(*in.emojiBBI, MZChatInput::kEmojiPicture);
  show(*in.recordBtn, MZChatInput::kVoicePicture);
  // The page is part of the test: pressing plus while hold-to-talk is up turns the board to its
  // buttons instead of closing it.
  const bool boardOpen = in.inputView && in.inputView == in.functionsBoard && in.functionsBoard->type() == 0;
  if (in.chatTxt->isFirstResponder()) {
    in.isShowingKeyboard = true;
    in.chatTxt->resignFirstResponder();
  }
  later(std::static_pointer_cast<MZChatViewController>(shared_from_this()), [boardOpen](MZChatViewController& s) {
    auto& in = s.input;
    if (boardOpen) {
      in.inputView.reset();
      show(*in.quickReplyBBI, MZChatInput::kPlusClosedPicture);
    } else {
      s.functionsPanel()->setType(0);
      in.inputView = in.functionsBoard;
      show(*in.quickReplyBBI, MZChatInput::kKeyboardPicture);
    }
    s.layoutInput();
    in.chatTxt->becomeFirstResponder();
    s.layoutInput();
  });
}

void MZChatViewController::recordBtnAction() {
  auto& in = input;
  // Checked before any button or panel changes, so for such a customer the bar stays just as it
  // was behind the alert.
  if (isPeLoraUser()) {
    std::make_shared<platform::AlertView>("", MZChatInput::kWebCustomerNoVoice, std::string("知道了"))->show();
    return;
  }
  show(*in.quickReplyBBI, MZChatInput::kPlusPicture);
  show(*in.emojiBBI, MZChatInput::kEmojiPicture);
  // Hold-to-talk is already up, so this press goes back to the keyboard and permission is not
  // asked for again.
  if (in.inputView && in.inputView == in.functionsBoard && in.functionsBoard->type() == 1) {
    in.inputView.reset();
    return changeTabbar(0);
  }
  auto& session = platform::AudioSession::shared();
  // Where the session has no way to ask for permission, the panel opens directly.
  if (!session.canRequestRecordPermission()) return changeTabbar(1);
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  // The answer may come on another thread: both outcomes run on the main queue.
  session.requestRecordPermission([weak](bool granted) {
    platform::DispatchQueue::main().async([weak, granted] {
      auto s = weak.lock();
      if (!s) return;
      if (granted) return s->changeTabbar(1);
      std::make_shared<platform::AlertView>(MZChatInput::kNoMicrophoneTitle, MZChatInput::kNoMicrophoneMessage, std::string("好的"))
          ->show();
    });
  });
}

// Page 1 brings up hold-to-talk and any other page the ordinary keyboard. It uses the same two
// halves as the other panel switches, with the board chosen only after the old keyboard has been
// told to go.
void MZChatViewController::changeTabbar(int page) {
  auto& in = input;
  if (in.chatTxt->isFirstResponder()) {
    in.isShowingKeyboard = true;
    in.chatTxt->resignFirstResponder();
  }
  later(std::static_pointer_cast<MZChatViewController>(shared_from_this()), [page](MZChatViewController& s) {
    auto& in = s.input;
    if (page == 1) {
      s.functionsPanel()->setType(1);
      in.inputView = in.functionsBoard;
      show(*in.recordBtn, MZChatInput::kKeyboardPicture);
    } else {
      in.inputView.reset();
      show(*in.recordBtn, MZChatInput::kVoicePicture);
    }
    s.layoutInput();
    in.chatTxt->becomeFirstResponder();
    s.layoutInput();
  });
}

// Drops the current panel and resets the plus button only; the other buttons keep their pictures.
// Focus is left alone, so callers that want the keyboard gone resign the box themselves.
void MZChatViewController::setQuickReplyBtn2Nomal() {
  input.inputView.reset();
  show(*input.quickReplyBBI, MZChatInput::kPlusPicture);
  layoutInput();
}

// ---- the text box

void MZChatViewController::textViewDidChange() {
  // Fits the box to its text: measure, choose a height, animate to it if it differs, then scroll
  // to the end. Code that sets the text itself calls this afterwards, so it must work for an empty
  // box too.
  auto& in = input;
  auto& box = *in.chatTxt;
  const auto inset = box.textContainerInset();
  // The floor of 1 keeps the layout width positive when the box is narrower than its insets.
  const double textWidth = std::max(1.0, box.frame().width() - inset.left - inset.right);
  const auto laid = platform::FontMetrics::layout(box.text(), box.font(), textWidth);
  const double measured = std::ceil(laid.size.height + inset.top + inset.bottom);
  double target = MZChatInput::kTextMinHeight;
  // Text that measures less than 2 points over the minimum leaves the box at the minimum, so a
  // small rounding difference does not make it grow. Beyond that the measured height is used up to
  // the maximum: 110 gives 72.
  if (measured >= MZChatInput::kTextMinHeight + 2) {
    target = box.text().empty() ? MZChatInput::kTextMinHeight : std::min(measured, MZChatInput::kTextMaxHeight);
  }
  if (box.frame().height() != target) {
    Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
    platform::View::animate(0.3, [weak, target] {
      if (auto s = weak.lock()) s->resizeTextView(target);
    });
  }
  if (box.text().empty()) return;
  // The zero-length range marks the end of the text and is counted in UTF-16 units. An emoji of
  // four UTF-8 bytes is only two such units, so the string's byte size would point past the end.
  box.scrollRangeToVisible({platform::TextInput::utf16Length(box.text()), 0});
  // The caret at the end stays in view: the box scrolls inside its 72-point maximum.
  const double caretBottom = laid.size.height + inset.top;
  // With text 100 high, a top inset of 8 and a box of 72, 36 points lie below the edge. The offset
  // is only ever raised here, so a box already scrolled further down is not pulled back.
  const double over = std::max(0.0, caretBottom - box.frame().height());
  if (over > box.contentOffset().y && std::isfinite(over)) box.setContentOffset({0, over});
}

void MZChatViewController::resizeTextView(double height) {
  auto& in = input;
  in.chatTxtHeightCons = height;
  // The bar is the box plus 7 points above and 7 below, so a box of 72 gives a bar of 86. Both
  // values must change together before the layout reads them.
  in.toolBarHeightCons = height + 14;
  layoutInput();
  auto& box = *in.chatTxt;
  box.setContentSize({box.contentSize().width, height});
  if (box.text().empty()) {
    box.setContentOffset({0, 3});
  } else {
    box.setContentOffset({0, box.contentOffset().y - 3});
  }
  // A taller bar shortens the table, so the list is scrolled again to keep the last message above
  // the bar.
  scrollToBottomNow();
}

// ---- keyboard

void MZChatViewController::registerForKeyboardNotifications() {
  auto& in = input;
  // A second call without a deregistration in between would otherwise replace the observers
  // already held.
  if (in.isNotificationRegistered) return;
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  in.keyboardShown = center.addObserver(platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& n) {
    if (auto s = weak.lock()) s->keyboardWasShown(n.userInfo);
  });
  in.keyboardHidden = center.addObserver(platform::Keyboard::kWillHideNotification, [weak](const platform::Notification& n) {
    if (auto s = weak.lock()) s->keyboardWillBeHidden(n.userInfo);
  });
  in.isNotificationRegistered = true;
}

void MZChatViewController::deregisterFromKeyboardNotifications() {
  input.keyboardShown = platform::ObserverToken();
  input.keyboardHidden = platform::ObserverToken();
  // Cleared along with the tokens, since a flag left set would make the next registration return
  // at once.
  input.isNotificationRegistered = false;
}

void MZChatViewController::keyboardWasShown(const nlohmann::json& info) {
  // The keyboard's height becomes the bar's distance from the bottom. It is set before the
  // animation, whose block only applies the layout, and the list scrolls once the table has its
  // new height.
  input.toolBarBottomCons = platform::Keyboard::endFrame(info).height();
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  platform::View::animate(
      platform::Keyboard::kAnimationDuration,
      [weak] {
        if (auto s = weak.lock()) s->layoutInput();
      },
      [weak](bool) {
        if (auto s = weak.lock()) s->scrollToBottomNow();
      });
}

void MZChatViewController::keyboardWillBeHidden(const nlohmann::json& info) {
  auto& in = input;
  if (!in.editing) return;
  const auto begin = platform::Keyboard::rectFromJson(info.value(platform::Keyboard::kFrameBeginKey, nlohmann::json()));
  const auto end = platform::Keyboard::endFrame(info);
  // A keyboard that keeps its vertical position is not going away, so the panel and the bar stay
  // as they are.
  if (begin.y() == end.y()) return;
  // Every hide clears the panel, a switch included, which is why the switches choose the next
  // panel only in their delayed half.
  in.inputView.reset();
  show(*in.emojiBBI, MZChatInput::kEmojiPicture);
  show(*in.quickReplyBBI, MZChatInput::kPlusPicture);
  show(*in.recordBtn, MZChatInput::kVoicePicture);
  if (in.isShowingKeyboard) {
    // A panel switch: the bar stays up for the panel that comes next.
    in.isShowingKeyboard = false;
    return;
  }
  // Reached only on a real dismissal, when no panel follows: the bar goes down to the bottom edge.
  in.toolBarBottomCons = 0;
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  platform::View::animate(platform::Keyboard::kAnimationDuration, [weak] {
    if (auto s = weak.lock()) s->layoutInput();
  });
}

// ---- sending

void MZChatViewController::sendButtonPressed() {
  // The return key and the emoji keyboard's send key both end here. The text is copied out first,
  // because the box is emptied after the message is posted; the last call then brings the box back
  // to its minimum height.
  const auto text = input.chatTxt->text();
  if (text.empty()) return;
  postMessage(text);
  input.chatTxt->setText("");
  textViewDidChange();
}

namespace {

// Fills in what all kinds of message share. The caller adds the part that fits the type: content
// for text, currentImage for a picture, voiceURL for a recording.
MZPostMessage outgoing(const MZChatViewController& s, const char* type) {
  MZPostMessage post;
  post.uid = s.uid;
  post.fans_type = s.register_type;
  post.response_type = type;
  return post;
}

void recordPost() {
  platform::AnalyticsKit::shared()->trackEvent(MZChatInput::kAnalyticsEvent, MZChatInput::kAnalyticsArgument, {});
}

}  // namespace

// The cell of the new last row: the row was just inserted, so the table has it in view.
static std::shared_ptr<MZChatBubbleCell> lastCell(const MZChatViewController& s) {
  // Gives null when the table is gone, the list is empty or the row has no bubble cell at the
  // moment, so callers test the result. It has to be called after addCellWhenSendMessage, or it
  // would return the cell of the previous message.
  auto table = s.chatTable.lock();
  if (!table || s.items.empty()) return nullptr;
  return std::dynamic_pointer_cast<MZChatBubbleCell>(
      table->cellForRow(platform::IndexPath::forRow(static_cast<long>(s.items.size()) - 1, 0)));
}

// The row goes into the list first and its own cell then sends it, so the message is on screen
// without waiting for an answer.
void MZChatViewController::postMessage(const std::string& text) {
  auto post = outgoing(*this, "text");
  post.content = text;
  addCellWhenSendMessage(post);
  if (auto cell = lastCell(*this)) cell->postCurrentMessage();
  recordPost();
}

// Returns a picture that fits the cap, or null if none can be made. One whose full-quality JPEG
// already fits is returned unchanged, so small pictures lose nothing.
std::shared_ptr<platform::Image> MZChatViewController::smallTheImage(const std::shared_ptr<platform::Image>& start,
                                                                    std::size_t cap) {
  if (!start) return start;
  auto full = platform::ImageCodec::encodeJPEG(*start, 1.0);
  if (full && full->size() <= cap) return start;
  auto current = start;
  // The helper bounds its passes; a picture it cannot bring under the cap is halved and tried
  // again, down to a pixel.
  for (;;) {
    // The leading :: picks the free helper; without it the name would mean this method itself.
    auto fitted = ::smallTheImage(*current, cap);
    if (fitted) return std::make_shared<platform::Image>(std::move(*fitted));
    // Only "too large" is worth another try with fewer pixels; any other error ends the search.
    if (fitted.error().code != kImageHelperTooLarge) return nullptr;
    // Each side is halved but kept at 1 or more: 1000 by 3 becomes 500 by 1, then 250 by 1. When
    // neither side changes any more, at 1 by 1, the loop gives up, so it always ends.
    const int w = std::max(1, current->pixelWidth() / 2);
    const int h = std::max(1, current->pixelHeight() / 2);
    if (w == current->pixelWidth() && h == current->pixelHeight()) return nullptr;
    auto smaller = current->scaled(w, h);
    if (!smaller) return nullptr;
    current = std::make_shared<platform::Image>(std::move(*smaller));
  }
}

void MZChatViewController::sendImage(const std::shared_ptr<platform::Image>& photo) {
  if (!photo) return;
  auto post = outgoing(*this, "image");
  post.currentImage = photo;
  // The row is added with the full photo before the picture is reduced, so a failure below has a
  // row to show itself on.
  addCellWhenSendMessage(post);
  auto cell = lastCell(*this);
  auto reduced = smallTheImage(photo);
  // The bytes that go up are the ones that fit, never a re-encoding above the cap.
  auto data = reduced ? smallTheImageBackData(*reduced)
                      : platform::Result<std::string>(platform::Error(kImageHelperErrorDomain, kImageHelperTooLarge, "图片太大，无法上传"));
  if (!data) {
    if (cell && cell->cellModelData && cell->cellModelData->message) {
      // The row is already in the list, so it is marked with -1 and refreshed rather than taken
      // out again.
      cell->cellModelData->message->m_id = -1;
      cell->updatePostStatus();
    }
    MZErrorToast::show(data.error(), std::string("图片太大，无法上传"));
    return;
  }
  // The number tells the cell what the bytes are: 1 here for a picture, 2 in sendVoiceWithPath for
  // a recording.
  if (cell) cell->postCurrentMessageWithData(std::move(*data), 1, register_type);
  recordPost();
}

void MZChatViewController::sendVoiceWithPath(const std::filesystem::path& amrFile) {
  auto post = outgoing(*this, "voice");
  post.voiceURL = amrFile.string();
  addCellWhenSendMessage(post);
  auto cell = lastCell(*this);
  auto bytes = platform::readFile(amrFile);
  // An empty file is treated like one that cannot be read: the row is marked failed and nothing is
  // sent.
  if (!bytes || bytes->empty()) {
    if (cell && cell->cellModelData && cell->cellModelData->message) {
      cell->cellModelData->message->m_id = -1;
      cell->updatePostStatus();
    }
    MZServiceEnvironment::showToast(FunctionsBoard::kFailedToast);
    return;
  }
  if (cell) cell->postCurrentMessageWithData(std::move(*bytes), 2, register_type);
  recordPost();
}

void MZChatViewController::addCellWhenSendMessage(const MZPostMessage& message) {
  auto row = MZSocketMessageModel::instanceForSendModel(message);
  auto model = MZBubbleCellModel::instanceFromMessage(*row);
  // Taken before the list is replaced, because one message may add more than one row. If 10 rows
  // become 12, rows 10 and 11 are inserted, which keeps the table's count equal to the list's.
  const auto before = items.size();
  auto lists = MZBubbleCellModel::addItemData(model, items, images);
  items = std::move(lists.items);
  images = std::move(lists.images);
  auto table = chatTable.lock();
  // Without a table the message is still kept in the list; only the display steps are left out.
  if (!table) return;
  if (auto footer = table->tableFooterView()) table->scrollRectToVisible(footer->frame(), false);
  std::vector<platform::IndexPath> rows;
  for (auto i = before; i < items.size(); ++i) rows.push_back(platform::IndexPath::forRow(static_cast<long>(i), 0));
  table->insertRows(rows, platform::TableRowAnimation::Right);
  scrollToBottomNow();
}

// ---- pictures and quick replies

void MZChatViewController::showCamera() {
  auto& in = input;
  if (!in.ipc) in.ipc = PLVelmarImagePicker::initWithViewController(shared_from_this());
  if (!in.ipc) return;
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  // Camera and album share one picker, so the block of the other source is cleared before each
  // use.
  in.ipc->setAlbumCompletionBlock({});
  in.ipc->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> photo) {
    auto s = weak.lock();
    if (!s) return;
    // Without a photo nothing is sent, but the panel and the keyboard are still put away.
    if (photo) s->sendImage(photo);
    s->input.chatTxt->resignFirstResponder();
    s->setQuickReplyBtn2Nomal();
  });
  in.ipc->showCamera();
}

void MZChatViewController::showAlubm() {
  auto& in = input;
  if (!in.ipc) in.ipc = PLVelmarImagePicker::initWithViewController(shared_from_this());
  if (!in.ipc) return;
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  in.ipc->setCameraCompletionBlock({});
  in.ipc->setMaxPickNum(1);
  in.ipc->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    auto s = weak.lock();
    if (!s) return;
    // At most one picture can be chosen, so only the first asset is looked at, and it may have no
    // full-screen image.
    if (assets && !assets->empty() && assets->front().fullScreenImage) s->sendImage(assets->front().fullScreenImage);
    s->input.chatTxt->resignFirstResponder();
    s->setQuickReplyBtn2Nomal();
  });
  in.ipc->showAlbum();
}

void MZChatViewController::showQuickReply() {
  setQuickReplyBtn2Nomal();
  auto made = platform::ScreenRegistry::shared().instantiate(MZQuickReplyChoosing::kStoryboard, MZQuickReplyChoosing::kIdentifier);
  if (!made) return;
  auto list = std::dynamic_pointer_cast<MZQuickReplyChoosing>(*made);
  auto nav = navigationController();
  // Both the list and the navigation controller must be there before focus or screen changes, so a
  // failure leaves the user in the chat.
  if (!list || !nav) return;
  list->setState(MZQuickReplyChoosing::kChooseState);
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  list->setChooseBlock([weak](const std::string& reply) {
    auto s = weak.lock();
    if (!s) return;
    platform::View::animate(
        0.001,
        [weak, reply] {
          auto s = weak.lock();
          if (!s) return;
          // The reply takes the place of what was typed; it is sent only when the admin sends it.
          s->input.chatTxt->setText(reply);
          s->textViewDidChange();
          s->input.chatTxt->becomeFirstResponder();
        },
        [weak](bool) {
          if (auto s = weak.lock()) s->scrollToBottomNow();
        });
  });
  input.chatTxt->resignFirstResponder();
  nav->pushViewController(*made, true);
}

// ---- failed messages

void MZChatViewController::deleteOneCell(MZChatBubbleCell& cell) {
  auto table = chatTable.lock();
  // The message is found by its model, not by a row number, since rows may have moved since the
  // cell was set up. If it is already gone, nothing is removed.
  const auto found = std::find(items.begin(), items.end(), cell.cellModelData);
  if (!cell.cellModelData || found == items.end()) return;
  auto row = static_cast<std::size_t>(found - items.begin());
  std::vector<platform::IndexPath> removed{platform::IndexPath::forRow(static_cast<long>(row), 0)};
  bool visible = false;
  if (table) {
    for (const auto& path : table->indexPathsForVisibleRows()) visible = visible || path.row == static_cast<long>(row);
  }
  items.erase(items.begin() + static_cast<long>(row));
  // A time row directly above goes with the message. For a message at row 5 with its time at row
  // 4, row 5 is erased first so that 4 still points to the time row, and the table is told 4 and
  // 5, both numbered as before the removal.
  if (row > 0 && items[row - 1]->getCellType() == MZBubbleCellModel::kTimeRow) {
    items.erase(items.begin() + static_cast<long>(row - 1));
    removed.insert(removed.begin(), platform::IndexPath::forRow(static_cast<long>(row - 1), 0));
  }
  if (!table) return;
  // The table always learns of the removal, in view or not: a later insertion must find its
  // row count in step with the list.
  if (visible) {
    table->deleteRows(removed, platform::TableRowAnimation::Right);
  } else {
    table->reloadData();
  }
}

// ---- reception state

void MZChatViewController::switchToChat(bool online) {
  // Exactly one of the two views is visible after this. It neither stores the state nor sends it;
  // the callers look after that.
  input.inputTB->setHidden(!online);
  input.offlineView->setHidden(online);
  // The offline view's button gets its picture when the view is first shown.
  if (!online && !input.changeStatusButton->backgroundImageForState(0)) {
    input.changeStatusButton->setBackgroundImage(imageFromColor(platform::Color::rgb255(255, 80, 80), {84, 30}));
  }
  // The box is about to be out of sight, so it must not keep the keyboard or a panel up.
  if (!online) input.chatTxt->resignFirstResponder();
  layoutInput();
}

void MZChatViewController::changeStatus() {
  auto chooser = MZAdminChangeStatusView::make();
  Weak weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  chooser->showStatusViewWithAction([weak](std::int64_t state) {
    auto s = weak.lock();
    if (!s) return;
    // Only state 0 is offline; every other state, busy included, keeps the input bar.
    s->input.isOnline = state != 0;
    s->input.onlineBtn->setImage(picture(s->input.isOnline ? "online_message" : "offline_message"));
    s->switchToChat(state != 0);
  });
}

void MZChatViewController::onlineBtnAction() {
  // The switch is the reception state, which the back end keeps: it changes only through the
  // chooser's request, and shows what the chooser stored (busy stays busy).
  changeStatus();
}
