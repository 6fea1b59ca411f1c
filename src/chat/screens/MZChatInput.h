#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/EmojiKeyboardView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class FunctionsBoard;
class MZChatBubbleCell;
class MZChatViewController;
class PLVelmarImagePicker;
struct MZPostMessage;

// The quick replies list as the chat opens it (storyboard "QuickReply", identifier "QuickReply"):
// choose mode, and a handler of the chosen text. The list's screen implements this.
class MZQuickReplyChoosing {
 public:
  static constexpr const char* kStoryboard = "QuickReply";
  static constexpr const char* kIdentifier = "QuickReply";
  static constexpr int kChooseState = 1;
  virtual ~MZQuickReplyChoosing() = default;
  virtual void setState(int state) = 0;
  virtual void setChooseBlock(std::function<void(const std::string& reply)> block) = 0;
};

// The lower half of the chat screen: the input bar with its growing text box, the panels that take
// the keyboard's place, and the offline view. The screen owns one; the views are in its view tree.
struct MZChatInput {
  static constexpr double kTextMinHeight = 36;
  static constexpr double kTextMaxHeight = 72;
  static constexpr double kPanelHeight = 216;
  static constexpr double kPanelSwitchDelay = 0.05;
  static constexpr double kWidthLeftOut = 123;
  // A bar button's picture and the name a reader hears for it, which changes with the picture.
  struct Picture {
    const char* file;
    const char* label;
  };
  static constexpr Picture kEmojiPicture{"chat_emoji", "表情"};
  static constexpr Picture kKeyboardPicture{"chat_keyboard", "键盘"};
  static constexpr Picture kPlusPicture{"chat_plus.png", "更多功能"};
  static constexpr Picture kPlusClosedPicture{"chat_plus", "更多功能"};
  static constexpr Picture kVoicePicture{"chat_voice", "语音"};
  static constexpr const char* kBackspacePicture = "del_emoji_normal.png";
  static constexpr const char* kBackspaceLabel = "删除";
  // The emoji keyboard's categories as a reader hears them, in the keyboard's order.
  static constexpr const char* kEmojiCategoryLabels[] = {"最近使用", "笑脸", "符号", "动物"};
  static constexpr const char* kWebCustomerNoVoice = "该客户来自网页端，不支持语音通话";
  static constexpr const char* kNoMicrophoneTitle = "无法录音";
  static constexpr const char* kNoMicrophoneMessage =
      "请在iPhone的“设置-隐私-麦克风”选项中，允许佩萝商家版访问你的手机麦克风。";
  static constexpr const char* kOfflineText = "你当前处于下班状态，无法回复客户";
  static constexpr const char* kChangeStatusTitle = "切换状态";
  static constexpr const char* kAnalyticsEvent = "PostMessage";
  static constexpr const char* kAnalyticsArgument = "NewPost";

  std::shared_ptr<platform::TextView> chatTxt;
  std::shared_ptr<platform::View> chatTxtBackView;
  std::shared_ptr<platform::View> inputTB;
  std::shared_ptr<platform::View> inputV;
  std::shared_ptr<platform::Button> emojiBBI;
  std::shared_ptr<platform::Button> quickReplyBBI;
  std::shared_ptr<platform::Button> recordBtn;
  std::shared_ptr<platform::View> offlineView;
  std::shared_ptr<platform::Button> changeStatusButton;
  std::shared_ptr<platform::Button> onlineBtn;
  std::shared_ptr<FunctionsBoard> functionsBoard;
  std::shared_ptr<platform::EmojiKeyboardView> emojiKeyboardView;
  std::vector<std::string> emojiTabs;
  std::vector<std::string> emojiTabsSelected;
  std::shared_ptr<PLVelmarImagePicker> ipc;
  // The box's input view: none (the system keyboard), the emoji keyboard or the panel.
  std::shared_ptr<platform::View> inputView;
  double chatTxtHeightCons = kTextMinHeight;
  double toolBarHeightCons = kTextMinHeight + 14;
  double toolBarBottomCons = 0;
  bool isShowingKeyboard = false;
  bool isNotificationRegistered = false;
  bool isOnline = false;
  // The box holds the keyboard (set as it begins editing, cleared once it ended).
  bool editing = false;
  // The delegates of the box and the emoji keyboard, which hand everything to the screen.
  std::shared_ptr<void> handlers;
  platform::ObserverToken keyboardShown;
  platform::ObserverToken keyboardHidden;
};
