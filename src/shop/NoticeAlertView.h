#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// Told which of the picture prompt's buttons was pressed (by its tag).
class NoticeAlertBtnClickedDelegate {
 public:
  virtual ~NoticeAlertBtnClickedDelegate() = default;
  virtual void buttonClicked(platform::Button& button) = 0;
};

// The prompt that asks whether a certification picture comes from the camera or the album, with a
// sample of the picture wanted. Made from the nib "NoticeAlertView" (`loadFromNib`, or the screen
// registry once `registerNib` ran).
class NoticeAlertView : public platform::View {
 public:
  static constexpr const char* kNib = "NoticeAlertView";
  static constexpr long kCloseTag = 111;
  static constexpr long kCameraTag = 112;
  static constexpr long kAlbumTag = 113;
  static constexpr const char* kCloseTitle = "取消";
  static constexpr const char* kCameraTitle = "拍照";
  static constexpr const char* kAlbumTitle = "从相册选择";
  static constexpr double kWidth = 280;
  static constexpr double kHeight = 276;

  static std::shared_ptr<NoticeAlertView> loadFromNib();
  // What a pressed button asks of the certification forms: close, or a picture source once its
  // permission is given (nothing when it is refused).
  enum class Answer { Nothing, Close, Camera, Album };
  static Answer answerTo(const platform::Button& button);
  static void registerNib();

  std::weak_ptr<NoticeAlertBtnClickedDelegate> delegate;
  std::string hintText;
  // A picture of the bundle; empty shows none.
  std::string imageDemoName;

  std::shared_ptr<platform::Button> cancelButton;
  std::shared_ptr<platform::Button> fromCamera;
  std::shared_ptr<platform::Button> fromAlbum;
  std::shared_ptr<platform::Label> titleLabel;
  std::shared_ptr<platform::ImageView> noticeImg;

  // Hands the pressed button to the delegate, when there is one.
  void buttonActions(platform::Button& button);
  // Shows the hint and the sample picture as they are now.
  void layoutSubviews() override;

 protected:
  // Shown at once when placed: the hint and picture are set before the prompt goes on screen.
  void didMoveToSuperview() override;

 private:
  void awakeFromNib();
  std::string shownDemo_;
};
