/*
 * Builds a fixed-size prompt in code and reports its button presses. The hint, the picture name
 * and the delegate are plain fields to set before the view is added to a superview; that move
 * forces a layout pass, which copies hint and picture into the subviews. A press goes from the
 * button through buttonActions to the delegate, and answerTo can then turn the button's tag into a
 * close, a picture source or nothing.
 */
#include "shop/NoticeAlertView.h"


#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZDeviceAccess.h"

namespace {

std::shared_ptr<platform::Button> promptButton(long tag, const char* title, platform::Rect frame) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  button->setTag(tag);
  button->setTitle(std::string(title));
  button->setTitleColor(platform::Color::rgb255(51, 51, 51));
  button->titleLabel()->setFont(platform::Font::system(15));
  return button;
}

}  // namespace

std::shared_ptr<NoticeAlertView> NoticeAlertView::loadFromNib() {
  auto view = std::make_shared<NoticeAlertView>();
  view->setFrame(platform::Rect(0, 0, kWidth, kHeight));
  view->setBackgroundColor(platform::Color::whiteColor());

  view->titleLabel = std::make_shared<platform::Label>(platform::Rect(40, 12, 200, 24));
  view->titleLabel->setTextAlignment(platform::TextAlignment::Center);
  view->titleLabel->setFont(platform::Font::system(16));
  view->cancelButton = promptButton(kCloseTag, kCloseTitle, platform::Rect(236, 6, 40, 36));
  view->noticeImg = std::make_shared<platform::ImageView>(platform::Rect(40, 48, 200, 130));
  view->noticeImg->setContentMode(platform::ContentMode::ScaleAspectFit);
  // The two source rows stack down to the bottom edge: 188 + 44 = 232, and 232 + 44 = 276, which
  // is kHeight.
  view->fromCamera = promptButton(kCameraTag, kCameraTitle, platform::Rect(0, 188, kWidth, 44));
  view->fromAlbum = promptButton(kAlbumTag, kAlbumTitle, platform::Rect(0, 232, kWidth, 44));
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{
           view->titleLabel, view->cancelButton, view->noticeImg, view->fromCamera, view->fromAlbum}) {
    view->addSubview(part);
  }
  // Comes last: it binds actions to the three buttons, which must exist by now, and
  // shared_from_this needs the view to be held by a shared_ptr already.
  view->awakeFromNib();
  return view;
}

void NoticeAlertView::registerNib() {
  platform::ScreenRegistry::shared().registerView(kNib, [] { return loadFromNib(); });
}

void NoticeAlertView::awakeFromNib() {
  // The view owns the buttons and the buttons hold these actions, so a strong pointer here would
  // form a cycle that keeps the view alive.
  std::weak_ptr<NoticeAlertView> weak = std::static_pointer_cast<NoticeAlertView>(shared_from_this());
  for (const auto& button : {cancelButton, fromCamera, fromAlbum}) {
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->buttonActions(static_cast<platform::Button&>(sender));
    });
  }
  layer().setCornerRadius(4);
  setClipsToBounds(true);
}

void NoticeAlertView::buttonActions(platform::Button& button) {
  if (auto target = delegate.lock()) target->buttonClicked(button);
}

void NoticeAlertView::didMoveToSuperview() {
  platform::View::didMoveToSuperview();
  // Leaving a superview also ends up here, with nothing to show.
  if (!superview()) return;
  setNeedsLayout();
  layoutIfNeeded();
}

void NoticeAlertView::layoutSubviews() {
  platform::View::layoutSubviews();
  titleLabel->setText(hintText);
  // The picture is looked up once per name: a layout pass runs often.
  if (imageDemoName != shownDemo_) {
    // Noted before the lookup, so a name that fails to load is not tried again on the next pass.
    // The picture then stays null and clears the previous sample.
    shownDemo_ = imageDemoName;
    std::shared_ptr<platform::Image> picture;
    if (!imageDemoName.empty()) {
      auto named = platform::ImageCodec::named(imageDemoName);
      if (named) picture = *named;
    }
    noticeImg->setImage(picture);
  }
}

NoticeAlertView::Answer NoticeAlertView::answerTo(const platform::Button& button) {
  switch (button.tag()) {
    case kCloseTag:
      return Answer::Close;
    case kCameraTag:
      return MZDeviceAccess::checkCameraPermission() ? Answer::Camera : Answer::Nothing;
    case kAlbumTag:
      return MZDeviceAccess::checkPhotoPermission() ? Answer::Album : Answer::Nothing;
    default:
      return Answer::Nothing;
  }
}
