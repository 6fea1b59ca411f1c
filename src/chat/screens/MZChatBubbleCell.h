#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/screens/MZBubbleCellModel.h"
#include "chat/screens/MZBubbleImageView.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

struct MZPostMessage;
class MZNewsListController;
namespace platform {
class TableView;
}

// The one cell of the chat table: a time row, an admin notice, a customer's bubble, a shop-side
// bubble or a shop-side news block. A shop-side message's state lives in its `m_id` (0 sending,
// -1 failed, above 0 sent); the cell uploads and posts a message the merchant sent.
class MZChatBubbleCell : public platform::TableViewCell, public platform::ActionSheetDelegate {
 public:
  static constexpr const char* kCellTime = "CellTime";
  static constexpr const char* kCellOther = "CellOther";
  static constexpr const char* kCellMe = "CellMe";
  static constexpr const char* kCellChatAdmin = "CellChatAdmin";
  static constexpr const char* kCellNews = "CellNews";
  // The platform's default avatar picture: an admin who never chose one gets a letter avatar.
  static constexpr const char* kPlatformDefaultAvatar = "/upload_files/avatar.png";
  static constexpr const char* kThumbSuffix = "!160x160.jpg";
  static constexpr const char* kUploadFailedText = "服务器请求错误";
  // The bubble backgrounds, stretched between these caps.
  static constexpr const char* kLeftBubblePicture = "bubble_left.png";
  static constexpr const char* kRightBubblePicture = "bubble_right.png";
  static constexpr platform::EdgeInsets kBubbleCapInsets{20, 20, 10, 20};
  static std::shared_ptr<platform::Image> bubblePicture(const char* name);

  // The prototype identifier of a cell type (0 to 4).
  static const char* identifierForType(int type);

  // Nothing for the customer's avatar; the admin's `manager_id` for a shop-side one.
  using AvatarTabBlock = std::function<void(std::optional<std::int32_t> managerId)>;
  // The model for a picture or a goods card; the cell for a recording (the other one null).
  using CellTabBlock = std::function<void(std::shared_ptr<MZBubbleCellModel> model, std::shared_ptr<MZChatBubbleCell> cell)>;
  using ResendBlock = std::function<void(long index, MZChatBubbleCell& cell)>;

  explicit MZChatBubbleCell(const std::string& identifier);

  // A part of the cell made on its first use: most rows show a bubble and never the time label,
  // the send state or the voice icon, and a cell that makes them all costs twice one that does not.
  template <class T>
  class Part {
   public:
    using Make = std::shared_ptr<T> (*)(MZChatBubbleCell& cell);
    Part(MZChatBubbleCell& cell, Make make) : cell_(cell), make_(make) {}
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    T* operator->() const { return get().get(); }
    const std::shared_ptr<T>& get() const {
      if (!view_) view_ = make_(cell_);
      return view_;
    }
    // Null while never asked for: layouts and resets leave a part that was never made alone.
    T* made() const { return view_.get(); }

   private:
    MZChatBubbleCell& cell_;
    Make make_;
    mutable std::shared_ptr<T> view_;
  };

  std::shared_ptr<platform::ImageView> avatarIV;
  std::shared_ptr<MZBubbleImageView> bubbleIV;
  Part<platform::Label> messageLB;
  Part<platform::ActivityIndicatorView> sendingIndicator;
  Part<platform::Button> failedBT;
  Part<platform::ImageView> voiceIV;
  std::shared_ptr<platform::View> contentCTV;
  std::weak_ptr<platform::View> imageIV;
  std::weak_ptr<platform::View> messageCTV;
  double bubbleConsW = 0;
  double messageConsW = 0;

  std::shared_ptr<MZBubbleCellModel> cellModelData;
  AvatarTabBlock avatarTabBlock;
  CellTabBlock cellTabBlock;
  ResendBlock resendBlock;
  std::string to_nickname;
  std::string to_avatar;
  std::shared_ptr<MZNewsListController> newsController;

  void configCellFromData(const std::shared_ptr<MZBubbleCellModel>& model, int type);
  // The customer's bubble right of the avatar on the left, the shop's left of the avatar on the
  // right, the bubble as wide as `bubbleConsW` and the content `messageConsW` wide inside it.
  void layoutSubviews() override;
  void clearViewsReferences();
  void updatePostStatus();
  // No spinner and no failed button (a sent message, a customer's, a row without a bubble).
  void hidePostStatus();

  void resendMessage();
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;
  void resendCurrentMessageWithFans_type(const std::string& fansType);
  // kind 1: a JPEG picture, 2: an AMR recording.
  void postCurrentMessageWithData(std::string data, std::int64_t kind, const std::string& fansType);
  void postCurrentMessageWithAttachmentId(const std::string& attachmentId);
  void postCurrentMessage();
  void postMessageWith(const MZPostMessage& message);
  static std::shared_ptr<platform::Image> scaleImageToFit(const std::shared_ptr<platform::Image>& image);
  // An uploaded picture goes into the image views' shared cache under its address (the bytes that
  // went up) and its thumbnail under the thumbnail's address.
  static void keepInImageCache(const std::string& url, std::string data, std::shared_ptr<platform::Image> thumbnail);

  void goToClientDetail();
  void goToManagerDetail();
  void downloadFullImage();
  void playVoiceAnimation();
  void showProduct();
  void openLink(const std::string& url);
  void setVoiceAnimation(bool customerSide);

  static std::int64_t getPlayingMId();
  static void setPlayingMId(std::int64_t mId);

  // Where a picture's address for a non-WeChat customer starts (plain HTTP); a deployment value.
  static std::string chatImageHost();
  static void setChatImageHost(std::string host);

 private:
  void loadCustomerAvatar();
  void loadManagerAvatar();
  void showLetterAvatar();
  void addTap(const std::shared_ptr<platform::View>& view, void (MZChatBubbleCell::*action)());
  bool isSent() const;
  std::shared_ptr<platform::TableView> enclosingTable() const;
  void showNews();
  // Puts a part made late where it lies among the cell's parts: above the content box, below the
  // parts after it (`rank` is its place among the late ones).
  void placePart(const std::shared_ptr<platform::View>& view, int rank);
  static std::shared_ptr<platform::Label> makeMessageLabel(MZChatBubbleCell& cell);
  static std::shared_ptr<platform::ActivityIndicatorView> makeSendingIndicator(MZChatBubbleCell& cell);
  static std::shared_ptr<platform::Button> makeFailedButton(MZChatBubbleCell& cell);
  static std::shared_ptr<platform::ImageView> makeVoiceIcon(MZChatBubbleCell& cell);

  // A message being sent outlives the cell that started it: the table reuses cells while an upload
  // or a post runs. The road posts from the message's own model; whichever cell of the table shows
  // that model when a reply comes follows its state.
  struct SendRoad {
    std::weak_ptr<MZChatBubbleCell> cell;
    std::weak_ptr<platform::TableView> table;
    std::string nickname;
    std::string avatar;
    void showState(const std::shared_ptr<MZBubbleCellModel>& shown) const;
  };
  SendRoad sendRoad();
  static void uploadAndPost(const std::shared_ptr<MZBubbleCellModel>& shown, std::string data, std::int64_t kind,
                            const std::string& fansType, SendRoad road);
  static void post(const std::shared_ptr<MZBubbleCellModel>& shown, const MZPostMessage& post, SendRoad road);
};
