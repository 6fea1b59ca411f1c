#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZHistoryMessageHelper.h"
#include "chat/MZMessageStatus.h"
#include "chat/MZSocketManager.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/MZUserMessageModel.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "chat/MZUserDetailModel.h"
#include "chat/MZUserModel.h"
#include "platform/ui/ViewController.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoBrowser.h"
#include "chat/screens/MZChatInfoOpening.h"

class MZChatBubbleCell;

#include "chat/screens/MZChatInput.h"

// The chat with one customer: its title button (the customer's name, opening the profile), the
// invitation strip, and its history as bubble rows, the newest page of the chat back end so far.
class MZChatViewController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public platform::PhotoBrowserDelegate,
                             public platform::AudioPlayerDelegate {
 public:
  static constexpr const char* kStoryboard = "Chat";
  static constexpr const char* kIdentifier = "chat";
  static constexpr const char* kHistoryFields =
      "m_id,fans_id,is_autoreply,is_star,created_time,nickname,avatar,content,message_type,resource_url,memo,transmit,"
      "news_list,manager_id,manager_nickname,manager_avatar,menu_name,uid,register_type";
  bool is_read = false;
  std::shared_ptr<MZUserMessageModel> userMessage;
  std::optional<MZUserModel> user;
  std::string uid;
  std::string register_type;
  std::int32_t external_id = 0;
  // Text put into the input box on opening, with the keyboard open.
  std::string copiedString;

  MZBubbleCellModel::Models items;
  MZBubbleCellModel::Models images;
  std::int64_t m_id = 0;
  std::int32_t limit = 0;
  std::int32_t message_min = 0;
  std::weak_ptr<platform::TableView> chatTable;
  // A message arrived or was sent while the screen was open.
  bool has_newMessage = false;
  bool isDidApear = false;
  // The newest stored messages shown on opening, newest first.
  std::vector<MZSocketMessageModel> firstCachedMessageArray;
  // Where this conversation's stored history goes on; unknown until a server page was saved.
  std::optional<MZMessageStatus> messageStatus;
  // Invitation notices of this conversation taken from the dispatcher on opening.
  std::vector<nlohmann::json> chatAlertArray;
  // The customer's details, fetched when neither record tells the register type.
  std::optional<MZUserDetailModel> userDetail;
  // The bubble backgrounds of the customer's and of the shop's messages, loaded once on opening.
  std::shared_ptr<platform::Image> leftBubbleImage;
  std::shared_ptr<platform::Image> rightBubbleImage;
  // The invitation strip: its text and its close button (made only when the strip shows).
  std::weak_ptr<platform::View> hintView;
  std::weak_ptr<platform::Label> hintLabel;
  std::weak_ptr<platform::Button> hintCloseButton;
  static constexpr const char* kHintClosePicture = "chat_hint_close";
  static constexpr const char* kHintCloseLabel = "关闭";
  static constexpr double kHintHeight = 36;

  void dismissKeyboard();
  // Merges the first server page (newest first) into the rows; answers whether they changed.
  bool handleInitRemoteMessage(const std::vector<MZSocketMessageModel>& page);
  // The id and size of the next server page: the oldest shown message, ten at a time.
  void setNewIds();
  // Older messages: from the store while its run goes on, then from the back end.
  void loadMoreData();
  // Handles what the dispatcher hands over for this conversation.
  void receive(const MZSocketManager::ReceivedObject& object);
  // Whether the top control offers older messages.
  bool canLoadMore() const;
  void scrollToBottomNow();
  // The rows reloaded with the newest in view, its cells made once, there.
  void reloadAtBottom();
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void willMoveToParentViewController(platform::ViewController* parent) override;

  // The page size and the least first page that offers older messages, from the unread count.
  void initIds();
  void viewDidLoad() override;
  // The title button: the customer record's name; a touch opens the customer's profile.
  void initTitleView(const std::string& nickname);
  std::shared_ptr<platform::Button> titleButton();
  // Shows the first invitation notice of this conversation the dispatcher holds, or hides the strip.
  void initHintView();
  void closeHintAction();
  // Fetches the customer's summary into `userDetail`.
  void getFanDetail();

  // --- pictures, playback and the ways out of the chat (MZChatViewController+Media.cpp)
  static constexpr const char* kChatInfoSegue = "chatinfo";
  static constexpr const char* kChatInfoStoryboard = "Chat";
  static constexpr const char* kChatInfoIdentifier = "chatinfo";
  static constexpr const char* kVoiceFailedText = "语音下载失败";
  // The customer profile as the chat opens it: one of the ids, and what shows before it loads.
  struct ProfileOf {
    std::optional<std::int32_t> fans_id;
    std::optional<std::int32_t> buyer_id;
    std::string uid;
    std::string register_type;
    std::int32_t external_id = 0;
    std::optional<std::int32_t> fans_type;
    std::string fans_avatar;
    std::string fans_name;
    std::optional<MZUserModel> user;
  };
  using ProfileScreen = std::function<std::shared_ptr<platform::ViewController>(const ProfileOf&)>;
  using AdminDetailScreen = std::function<std::shared_ptr<platform::ViewController>(std::int64_t adminId)>;
  // The profile and the admin card live in libraries built after this one.
  static void setProfileScreen(ProfileScreen make);
  static void setAdminDetailScreen(AdminDetailScreen make);

  std::vector<platform::BrowserPhoto> photos;
  std::vector<platform::BrowserPhoto> thumbs;
  std::shared_ptr<platform::AudioPlayer> player;
  std::weak_ptr<MZChatBubbleCell> playingCell;
  // The admins button, made with the first answer of the admins.
  std::shared_ptr<platform::Button> multiChatButton;
  std::shared_ptr<platform::BarButtonItem> multiChatBarItem;
  // "group" or "alone", the button's picture; empty before the first answer.
  std::string multiChatPicture;

  void initImagesBrowser();
  void reloadImagesBrowserData();
  void showFullImage(const std::shared_ptr<MZBubbleCellModel>& model);
  static std::shared_ptr<platform::Image> scaleImageToFit(const std::shared_ptr<platform::Image>& image);
  void playAudio(const std::shared_ptr<MZChatBubbleCell>& cell);
  void playerStartPlay();
  // Also for the recorder: a recording that starts stops the playback.
  void playerStopPlay();
  void showProduct(const std::shared_ptr<MZBubbleCellModel>& model);
  void goUserDetails();
  void toDetail();
  ProfileOf profileOf() const;
  void goAdminDetail(std::int32_t adminId);
  void toAdminDetail(std::int64_t adminId);
  // The segue to the chat info that the admins button performs.
  void customNaviRightBarItem();
  void showChatButton();
  void showGroupChatInfo();
  MZChatInfoOpening chatInfoOpening() const;
  void prepareForSegue(platform::StoryboardSegue& segue, const std::any& sender) override;

  std::size_t numberOfPhotosInPhotoBrowser(platform::PhotoBrowser&) override;
  std::optional<platform::BrowserPhoto> photoBrowserPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) override;
  std::optional<platform::BrowserPhoto> photoBrowserThumbPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) override;
  void audioPlayerDidFinishPlaying(platform::AudioPlayer&, bool successfully) override;
  void audioPlayerBeginInterruption(platform::AudioPlayer&) override;

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath path) override;

  // --- The input bar, its panels and sending (MZChatViewController+Input.cpp).
  MZChatInput input;
  void initInputViews();
  // The panels in the keyboard's place, made on their first showing.
  std::shared_ptr<platform::EmojiKeyboardView> emojiPanel();
  std::shared_ptr<FunctionsBoard> functionsPanel();
  void putCopiedString();
  void layoutInput();
  void configureInputCell(MZChatBubbleCell& cell);
  bool isPeLoraUser() const;
  void changeEmojiOrKeyboard();
  void boardBtnAction();
  void recordBtnAction();
  void changeTabbar(int page);
  void setQuickReplyBtn2Nomal();
  void changeStatus();
  void onlineBtnAction();
  void switchToChat(bool online);
  void sendButtonPressed();
  void postMessage(const std::string& text);
  void sendImage(const std::shared_ptr<platform::Image>& picture);
  void sendVoiceWithPath(const std::filesystem::path& amrFile);
  void addCellWhenSendMessage(const MZPostMessage& message);
  void showCamera();
  void showAlubm();
  void showQuickReply();
  void textViewDidChange();
  void resizeTextView(double height);
  void registerForKeyboardNotifications();
  void deregisterFromKeyboardNotifications();
  void keyboardWasShown(const nlohmann::json& info);
  void keyboardWillBeHidden(const nlohmann::json& info);
  void deleteOneCell(MZChatBubbleCell& cell);
  // The screen no longer hears the dispatcher's messages (its customer was handed on).
  void stopReceiving();
  // The picture itself when its full-quality JPEG fits the upload cap, else a smaller one that fits;
  // null when none can.
  static std::shared_ptr<platform::Image> smallTheImage(const std::shared_ptr<platform::Image>& picture,
                                                        std::size_t cap = 2097152);

 private:
  void loadInitMessage();
  void initReceiveBlock();
  void initDataFromHttpGet();
  void putDataFromHttpGet();
  // Stores a server page with the conversation's status; the answer moves the status.
  void storePage(const std::vector<MZSocketMessageModel>& page);
  // Rows were put above the first `before` ones: the rows on screen stay where they were.
  void keepReadingPosition(std::size_t before);
  void settleUnread(std::int32_t markedCount);
  void setLoadMoreEnabled(bool enabled);
  void stopLoadMore();
  MZHistoryMessageHelper historyRequest(std::optional<std::string> markAll) const;
  // Wires a cell's taps to the screen's media and navigation actions.
  void connectCell(MZChatBubbleCell& cell);
  // Plays a recording's AMR file, making its WAV file first (off the main loop) when it is missing.
  void playVoiceFile(const std::filesystem::path& amr, const std::shared_ptr<MZChatBubbleCell>& cell);
  platform::Subscriptions receiving_;
  // This conversation shown to the dispatcher, from loading until the screen leaves the stack.
  platform::Subscriptions shown_;
  // A WAV file made for a tap: the cell's label reads its length and the row takes its width.
  void showVoiceLength(const std::filesystem::path& wav, MZChatBubbleCell& cell);
  void playWav(const std::filesystem::path& wav, const std::shared_ptr<MZChatBubbleCell>& cell);
};

namespace MZChatScreens {
// The chat screens' own registrations.
void registerScreens();
}
