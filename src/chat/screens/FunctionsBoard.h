#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioRecorder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

// The panel the chat screen puts in the keyboard's place: a page of function buttons (camera,
// album, quick replies; `type` 0) and a hold-to-talk page (`type` 1) that records a voice message
// while the talk button is held, at most 60 seconds, and hands the AMR file to the chat screen.
class FunctionsBoard : public platform::View {
 public:
  static constexpr const char* kNib = "FunctionsBoard";
  static constexpr double kHeight = 216;
  static constexpr long kCameraTag = 0;
  static constexpr long kAlbumTag = 1;
  static constexpr long kQuickReplyTag = 2;
  static constexpr const char* kCameraTitle = "拍照";
  static constexpr const char* kAlbumTitle = "相册";
  static constexpr const char* kQuickReplyTitle = "快捷回复";
  static constexpr const char* kTalkTitle = "按住说话";
  static constexpr const char* kIdleNotice = "按住录音";
  static constexpr const char* kRecordingNotice = "上滑取消发送";
  static constexpr const char* kWillCancelNotice = "松开取消发送";
  static constexpr const char* kCountdownFormat = "还剩%i秒";
  static constexpr const char* kTooShortToast = "说话时间太短";
  // Told when the recording could not be made or converted: nothing is sent.
  static constexpr const char* kFailedToast = "录音失败，请重试";
  static constexpr const char* kNormalPicture = "record_btn_normal.png";
  static constexpr const char* kCancelPicture = "record_btn_cancel";
  static constexpr double kSampleRate = 8000.0;
  static constexpr double kRippleSize = 130;
  static constexpr double kRippleGrowth = 100;
  static constexpr const char* kRippleAnimation = "ripple";

  using ClickBlock = std::function<void(long tag)>;
  using RecordBeginBlock = std::function<void()>;
  // True with the AMR file after a finished recording; false with nothing otherwise.
  using RecordOverBlock = std::function<void(bool finished, std::optional<std::filesystem::path> amrFile)>;

  // Registers the panel's layout under kNib with the screen registry (its first object).
  static void registerNib();
  static std::shared_ptr<FunctionsBoard> make();

  // The WAV file of a recording started at `now`: the temporary folder, named by milliseconds
  // since 2001-01-01 00:00:00 UTC; the AMR file is the same path ending ".amr".
  static std::filesystem::path wavFileFor(platform::TimePoint now);
  static std::filesystem::path amrFileFor(const std::filesystem::path& wav);

  int type() const { return type_; }
  void setType(int type);
  void setClickBlock(ClickBlock block) { clickBlock = std::move(block); }
  void setRecordBeginBlock(RecordBeginBlock block) { recordBeginBlock = std::move(block); }
  void setRecordOverBlock(RecordOverBlock block) { recordOverBlock = std::move(block); }

  // Actions of the controls.
  void funcBtnAction(platform::Button& button);
  void recordStartAction();
  void recordWillCancelAction();
  void recordBecomNomalAction();
  void recordOverAction();
  void recordCancelAction();
  void timerInRecord();
  void startAnimation();
  void stopAnimation();
  // The ripple's animations run on `animateView`.
  bool isRippling() const;

  ClickBlock clickBlock;
  RecordBeginBlock recordBeginBlock;
  RecordOverBlock recordOverBlock;
  std::shared_ptr<platform::AudioRecorder> recorder;
  std::filesystem::path recordedTmpFile;
  std::shared_ptr<platform::View> buttonsView;
  std::shared_ptr<platform::View> recordView;
  std::shared_ptr<platform::Button> recordBtn;
  std::shared_ptr<platform::Label> noticeLb;
  std::shared_ptr<platform::View> decorationView;
  std::shared_ptr<platform::Layer> animateView;
  bool isMoveOut = false;
  int recordTime = 0;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  void build();
  void stopTimer();
  // The shared ends of a finish and a cancel: timer, indicator, notice, button, ripple, recorder.
  void settle();
  int type_ = 0;
  platform::Timer timer_;
  bool built_ = false;
};
