/*
 * Runs a chat panel with two pages: buttons that report their tag, and a button held down to
 * record a voice message. On the record button, touch down starts, dragging out and back changes
 * the look while recording goes on, release inside finishes and release outside cancels. A
 * one-second timer counts recordTime, which marks a recording as too short or ends it at the
 * limit. Finishing and cancelling both pass through settle, which puts counter, timer, look and
 * recorder at rest, and then report through recordOverBlock, with a path only on success.
 */
#include "chat/screens/FunctionsBoard.h"

#include <cmath>
#include <cstdio>
#include <system_error>

#include "media/AudioConverter.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TouchTracking.h"
#include "service/MZServiceEnvironment.h"

namespace {

// A picture that cannot be loaded becomes null, which stackPictureOverTitle counts as size 0 by 0.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto image = platform::ImageCodec::named(name);
  return image ? *image : nullptr;
}

// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr double kReferenceDate = 978307200.0;

// A function button shows its tile picture across its top and its words centred under it. Aligned
// to the left and the top, each part sits where its insets put it; the content runs past the right
// edge by the words' width so that the button never shortens them to the room beside the picture.
void stackPictureOverTitle(platform::Button& button) {
  // Title, font, picture and frame must be set before this call, since the insets are worked out
  // from them once. Later setImage calls on the record button keep these insets, so its pictures
  // need one common size to stay centred.
  const auto image = button.currentImage();
  const platform::Size picture = image ? image->size() : platform::Size{0, 0};
  const platform::Size words = platform::FontMetrics::size(button.currentTitle(), button.titleLabel()->font());
  const auto frame = button.frame();
  button.setContentHorizontalAlignment(platform::HorizontalAlignment::Left);
  button.setContentVerticalAlignment(platform::VerticalAlignment::Top);
  button.setContentEdgeInsets({0, 0, 0, -words.width});
  button.setImageEdgeInsets({0, (frame.width() - picture.width) / 2, 0, 0});
  const double below = frame.height() - picture.height;
  // The title's natural place starts right of the picture, so the picture's width is taken off its
  // left inset. For a 60 by 80 button, a 50 by 50 picture and words of 26 by 16, the top is 50 +
  // (30 - 16) / 2 = 57 and the left is 17 - 50 = -33.
  button.setTitleEdgeInsets({picture.height + (below - words.height) / 2, (frame.width() - words.width) / 2 - picture.width, 0, 0});
}

}  // namespace

void FunctionsBoard::registerNib() {
  platform::ScreenRegistry::shared().registerView(kNib, [] { return make(); });
}

// build needs shared_from_this, which does not work inside a constructor, so the board is first
// made as a shared object and then filled.
std::shared_ptr<FunctionsBoard> FunctionsBoard::make() {
  auto board = std::make_shared<FunctionsBoard>();
  board->build();
  return board;
}

// The name is the number of milliseconds since the reference date: 1.5 seconds after it gives
// "1500.wav". Recordings started at different milliseconds therefore get different files.
std::filesystem::path FunctionsBoard::wavFileFor(platform::TimePoint now) {
  char name[64];
  std::snprintf(name, sizeof name, "%.0f.%s", (platform::toUnixSeconds(now) - kReferenceDate) * 1000.0, "wav");
  return platform::AppPaths::tmp() / name;
}

// Cuts the last four characters whatever they are, so it expects a three-letter extension:
// "1500.wav" becomes "1500.amr". A shorter path only gets the ending added.
std::filesystem::path FunctionsBoard::amrFileFor(const std::filesystem::path& wav) {
  auto text = wav.string();
  if (text.size() >= 4) text.resize(text.size() - 4);
  return text + ".amr";
}

void FunctionsBoard::build() {
  // A second call would add both pages and all their actions again.
  if (built_) return;
  built_ = true;
  setFrame(platform::Rect(0, 0, 320, kHeight));
  setAutoresizingMask(kFlexibleWidth);
  setBackgroundColor(platform::Color::rgb255(244, 244, 246));
  // The board owns the buttons and the buttons own their actions, so a strong capture would form a
  // cycle and keep the board alive.
  std::weak_ptr<FunctionsBoard> weak = std::static_pointer_cast<FunctionsBoard>(shared_from_this());

  buttonsView = std::make_shared<platform::View>(bounds());
  buttonsView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  const struct {
    long tag;
    const char* title;
    const char* picture;
  } functions[] = {{kCameraTag, kCameraTitle, "chat_camera"},
                   {kAlbumTag, kAlbumTitle, "chat_album"},
                   {kQuickReplyTag, kQuickReplyTitle, "chat_quick_reply"}};
  // Buttons 60 wide at a step of 80 leave gaps of 20: they start at x 20, 100 and 180.
  double x = 20;
  for (const auto& f : functions) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(x, 20, 60, 80));
    button->setTag(f.tag);
    button->setTitle(std::string(f.title));
    // Grey words on the pale board (a custom button's white title could not be read there).
    button->setTitleColor(platform::Color::rgb255(102, 102, 102));
    button->titleLabel()->setFont(platform::Font::system(13));
    button->setImage(picture(f.picture));
    stackPictureOverTitle(*button);
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->funcBtnAction(static_cast<platform::Button&>(sender));
    });
    buttonsView->addSubview(button);
    x += 80;
  }
  addSubview(buttonsView);

  recordView = std::make_shared<platform::View>(bounds());
  recordView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  // Clips what outgrows the page, such as the ripple layer that startAnimation adds here.
  recordView->layer().setMasksToBounds(true);
  noticeLb = std::make_shared<platform::Label>(platform::Rect(0, 12, 320, 20));
  noticeLb->setAutoresizingMask(kFlexibleWidth);
  noticeLb->setTextAlignment(platform::TextAlignment::Center);
  noticeLb->setText(kIdleNotice);
  recordView->addSubview(noticeLb);
  // A 100-point ring around the 90-point record button, 5 points wider on each side and centred on
  // the same spot. It is added first so that it lies behind the button.
  decorationView = std::make_shared<platform::View>(platform::Rect(110, 58, 100, 100));
  recordView->addSubview(decorationView);
  recordBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(115, 63, 90, 90));
  recordBtn->setTitle(std::string(kTalkTitle));
  recordBtn->setTitleColor(platform::Color::rgb255(102, 102, 102));
  recordBtn->setImage(picture(kNormalPicture));
  // Its words under its picture: side by side they outgrow the button, which cut them short.
  stackPictureOverTitle(*recordBtn);
  // Turns a member function into a button action that does nothing once the board is gone.
  auto on = [weak](void (FunctionsBoard::*action)()) {
    return [weak, action](platform::Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    };
  };
  recordBtn->addAction(platform::kTouchDown, on(&FunctionsBoard::recordStartAction));
  recordBtn->addAction(platform::kTouchDragExit, on(&FunctionsBoard::recordWillCancelAction));
  recordBtn->addAction(platform::kTouchDragEnter, on(&FunctionsBoard::recordBecomNomalAction));
  recordBtn->addAction(platform::kTouchUpInside, on(&FunctionsBoard::recordOverAction));
  recordBtn->addAction(platform::kTouchUpOutside, on(&FunctionsBoard::recordCancelAction));
  recordView->addSubview(recordBtn);
  addSubview(recordView);
  // Comes last because setType uses both pages.
  setType(0);
}

// A type other than 0 or 1 is stored but leaves the pages as they are.
void FunctionsBoard::setType(int type) {
  type_ = type;
  // The page behind is hidden too, so only the page in front is read and touched.
  if (type == 0) {
    bringSubviewToFront(*buttonsView);
    buttonsView->setHidden(false);
    recordView->setHidden(true);
  } else if (type == 1) {
    bringSubviewToFront(*recordView);
    recordView->setHidden(false);
    buttonsView->setHidden(true);
  }
}

void FunctionsBoard::willMoveToSuperview(platform::View* newSuperview) {
  platform::View::willMoveToSuperview(newSuperview);
  if (!decorationView) return;
  // Half the width as radius makes the square view a circle. It stays transparent until
  // recordStartAction shows it.
  decorationView->layer().setCornerRadius(decorationView->frame().width() / 2);
  decorationView->layer().setBorderWidth(1);
  decorationView->layer().setBorderColor(platform::Color::white(0.87, 1));
  decorationView->setAlpha(0);
}

void FunctionsBoard::funcBtnAction(platform::Button& button) {
  if (clickBlock) clickBlock(button.tag());
}

// recordTime is not reset here: each ending sets it back to 0, and the next recording relies on
// that.
void FunctionsBoard::recordStartAction() {
  if (recordBeginBlock) recordBeginBlock();
  noticeLb->setText(kRecordingNotice);
  decorationView->setAlpha(1);
  isMoveOut = false;
  recordedTmpFile = wavFileFor(platform::RunLoop::main().now());
  platform::logInfo("Using File called: " + recordedTmpFile.string());
  auto& session = platform::AudioSession::shared();
  session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  session.setActive(true);
  recorder.reset();
  std::error_code ec;
  std::filesystem::create_directories(recordedTmpFile.parent_path(), ec);
  auto made = platform::AudioRecorder::create(recordedTmpFile, {kSampleRate, 16, 1});
  if (!made) {
    // The panel runs through its states as usual; the finish then reports the failure.
    platform::logError("recorder not created: " + made.error().describe());
  } else {
    recorder = *made;
    // A recorder that fails to start is dropped like one that was never made, because
    // recordOverAction takes a null recorder as the sign of failure.
    if (!recorder->prepareToRecord() || !recorder->record()) {
      platform::logError("recording did not start: " + recordedTmpFile.string());
      recorder.reset();
    }
  }
  startAnimation();
  // Ends a timer left from an earlier start, so that two never count recordTime together.
  stopTimer();
  std::weak_ptr<FunctionsBoard> weak = std::static_pointer_cast<FunctionsBoard>(shared_from_this());
  timer_ = platform::RunLoop::main().schedule(
      std::chrono::seconds(1),
      [weak] {
        if (auto self = weak.lock()) self->timerInRecord();
      },
      true);
}

// recordTime holds the ticks before this one, so it is 0 at the first. The countdown starts at 51
// with 60 - 51 = 9 and reaches 1 at 59, the tick that also ends the recording.
void FunctionsBoard::timerInRecord() {
  platform::logInfo("record time: " + std::to_string(recordTime));
  if (recordTime >= 51) {
    char text[64];
    std::snprintf(text, sizeof text, kCountdownFormat, 60 - recordTime);
    noticeLb->setText(text);
  }
  if (recordTime >= 59) {
    // The 60th tick finishes as a release on the button would; the finger's later release does
    // nothing more.
    recordBtn->sendActions(platform::kTouchUpInside);
    platform::TouchTracking::endTracking(*recordBtn);
    recordTime = 0;
    noticeLb->setText("");
    stopTimer();
    return;
  }
  ++recordTime;
}

void FunctionsBoard::stopTimer() {
  timer_.invalidate();
  timer_ = platform::Timer();
}

// Stops the recorder but keeps the pointer, so recordOverAction can still tell whether a recording
// was made. Each caller resets it afterwards.
void FunctionsBoard::settle() {
  recordTime = 0;
  stopTimer();
  decorationView->setAlpha(0);
  noticeLb->setText(kIdleNotice);
  recordBtn->setImage(picture(kNormalPicture));
  stopAnimation();
  if (recorder) recorder->stop();
}

void FunctionsBoard::recordOverAction() {
  // No tick has passed yet, so the button was held for less than about a second.
  // recordCancelAction already calls recordOverBlock, so this path returns without calling it
  // again.
  if (recordTime <= 0) {
    recordCancelAction();
    MZServiceEnvironment::showToast(kTooShortToast);
    return;
  }
  // Stops the recorder before the conversion below reads its file.
  settle();
  const auto amr = amrFileFor(recordedTmpFile);
  // A recording that was never made, or one that converts to no frame, is no voice message.
  const bool recorded = recorder != nullptr;
  recorder.reset();
  if (!recorded || !AudioConverter::ConvertWavToAmrWithWavPath(recordedTmpFile, amr)) {
    std::error_code ec;
    // A failed conversion may leave a partial AMR file, so both files go; the error code keeps a
    // file that does not exist from raising an exception.
    std::filesystem::remove(amr, ec);
    std::filesystem::remove(recordedTmpFile, ec);
    MZServiceEnvironment::showToast(kFailedToast);
    if (recordOverBlock) recordOverBlock(false, std::nullopt);
    return;
  }
  if (recordOverBlock) recordOverBlock(true, amr);
}

void FunctionsBoard::recordCancelAction() {
  recordTime = 0;
  stopTimer();
  // The recorder is stopped here and released next, before its file is removed.
  settle();
  recorder.reset();
  std::error_code ec;
  // The path is empty when a cancel comes before the first recording, and there is nothing to
  // remove then.
  if (!recordedTmpFile.empty()) std::filesystem::remove(recordedTmpFile, ec);
  isMoveOut = false;
  if (recordOverBlock) recordOverBlock(false, std::nullopt);
}

// Changes only the look and the flag. The recording and its timer go on, so the finger can return;
// the release outside is what cancels.
void FunctionsBoard::recordWillCancelAction() {
  noticeLb->setText(kWillCancelNotice);
  isMoveOut = true;
  recordBtn->setImage(picture(kCancelPicture));
}

void FunctionsBoard::recordBecomNomalAction() {
  // Ignores a drag back in that no drag out came before.
  if (!isMoveOut) return;
  isMoveOut = false;
  noticeLb->setText(kRecordingNotice);
  recordBtn->setImage(picture(kNormalPicture));
  // The finger is still down when it returns, so the pressed state's picture is set as well.
  recordBtn->setImage(picture(kNormalPicture), platform::kStateHighlighted);
}

// The layer is made and attached once and then reused. Its colours and border are set on each
// start because stopAnimation clears them.
void FunctionsBoard::startAnimation() {
  if (!animateView) animateView = std::make_shared<platform::Layer>();
  const auto b = bounds();
  animateView->setFrame(platform::Rect((b.width() - kRippleSize) / 2, (b.height() - kRippleSize) / 2, kRippleSize, kRippleSize));
  animateView->setCornerRadius(kRippleSize / 2);
  if (!animateView->superlayer()) recordView->layer().addSublayer(animateView);
  animateView->setBackgroundColor(platform::Color::white(1, 0.25));
  animateView->setBorderWidth(2);
  animateView->setBorderColor(platform::Color::lightGray());
  // The ripple grows 100 points and fades out over a second, again and again.
  const auto from = platform::Rect(0, 0, kRippleSize, kRippleSize);
  const auto to = platform::Rect(0, 0, kRippleSize + kRippleGrowth, kRippleSize + kRippleGrowth);
  // The corner radius grows by half of what the side grows, 50 points for 100, so the ripple stays
  // a circle at every size.
  platform::addAnimation(*animateView, kRippleAnimation,
                         {{{"bounds", from, to},
                           {"backgroundColor", platform::Color::white(1, 0.25), platform::Color::white(1, 0)},
                           {"borderColor", platform::Color::lightGray(), platform::Color::white(0.5, 0)},
                           {"cornerRadius", kRippleSize / 2, (kRippleSize + kRippleGrowth) / 2}},
                          1.0,
                          platform::LayerAnimation::kRepeatForever});
}

// The layer stays attached after stopAnimation, so its running animations tell the state, not its
// existence.
bool FunctionsBoard::isRippling() const { return animateView && !platform::animations(*animateView).empty(); }

void FunctionsBoard::stopAnimation() {
  if (animateView) {
    animateView->setBackgroundColor(platform::Color::clear());
    animateView->setBorderWidth(0);
    animateView->setBorderColor(platform::Color::clear());
    platform::removeAllAnimations(*animateView);
  }
}
