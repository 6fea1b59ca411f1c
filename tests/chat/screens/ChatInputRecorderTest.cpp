// Holding to talk on the function panel: too short, cancelled, the countdown and the 60th second,
// the files it leaves, and a recording that could not be made.
#include <gtest/gtest.h>

#include "chat/screens/FunctionsBoard.h"
#include "media/AudioConverter.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/TouchTracking.h"
#include "service/MZServiceEnvironment.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// One call of the board's record-over block with its two arguments, so a test can check both how
// often it came and what it carried.
struct Over {
  bool finished;
  // Empty when no file is handed on, as after a hold that was too short.
  std::optional<std::filesystem::path> file;
};

// Each test gets its own board, set to type 1, the hold-to-talk page. The blocks and the toast
// hook do nothing but collect, so a test plays out a hold and then reads `begun`, `overs` and
// `toasts`.
class RecorderPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    MZServiceEnvironment::setToast([this](const std::string& text) { toasts.push_back(text); });
    board = FunctionsBoard::make();
    board->setType(1);
    board->setRecordBeginBlock([this] { ++begun; });
    board->setRecordOverBlock([this](bool finished, std::optional<std::filesystem::path> file) { overs.push_back({finished, file}); });
  }
  // Down, slide and release are separate steps, so a test can let the clock run while the button
  // is held.
  void press() { platform::TouchTracking::touchDown(board->recordBtn); }
  void release() { platform::TouchTracking::release(board->recordBtn); }
  void slide(bool inside) { platform::TouchTracking::move(board->recordBtn, inside); }
  // With the error code passed, a folder that does not exist gives an empty list instead of an
  // exception, so "no files" holds whether or not the folder was ever made.
  static std::vector<std::filesystem::path> tmpFiles() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(platform::AppPaths::tmp(), ec)) out.push_back(e.path());
    return out;
  }
  std::shared_ptr<FunctionsBoard> board;
  std::vector<Over> overs;
  std::vector<std::string> toasts;
  int begun = 0;
};

TEST_F(RecorderPanel, ReleasingWithinASecondSendsNothingAndLeavesNoFile) {
  press();
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(board->noticeLb->text(), FunctionsBoard::kRecordingNotice);
  EXPECT_EQ(board->decorationView->alpha(), 1);
  EXPECT_TRUE(board->isRippling());
  ASSERT_TRUE(board->animateView);
  using platform::Color;
  using platform::Rect;
  // The bounds grow from 130 to 230 and the corner radius from 65 to 115, half the width at both
  // ends, so the ripple stays a circle. All its colours end at alpha 0, so it has faded out when
  // the next round starts.
  const platform::LayerAnimation ripple{{{"bounds", Rect(0, 0, 130, 130), Rect(0, 0, 230, 230)},
                                         {"backgroundColor", Color::white(1, 0.25), Color::white(1, 0)},
                                         {"borderColor", Color::lightGray(), Color::white(0.5, 0)},
                                         {"cornerRadius", 65.0, 115.0}},
                                        1.0,
                                        platform::LayerAnimation::kRepeatForever};
  const auto running = platform::animations(*board->animateView);
  // Stops the test here if the count is off, because the next line reads the first entry.
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].second, ripple);
  // The ripple lies inside the record view's layer, and that layer clips, so the growing circle
  // cannot draw outside the panel.
  EXPECT_EQ(board->animateView->superlayer().get(), &board->recordView->layer());
  EXPECT_TRUE(board->recordView->layer().masksToBounds());
  EXPECT_EQ(platform::AudioSession::shared().category(), platform::AudioSession::kCategoryPlayAndRecord);
  EXPECT_TRUE(platform::AudioSession::shared().isActive());
  // Half a second, under the one second a recording has to last.
  mztest::ui::advance(0.5);
  release();
  ASSERT_EQ(overs.size(), 1u);
  EXPECT_FALSE(overs[0].finished);
  EXPECT_FALSE(overs[0].file);
  EXPECT_EQ(toasts, (std::vector<std::string>{FunctionsBoard::kTooShortToast}));
  EXPECT_TRUE(tmpFiles().empty());
  EXPECT_EQ(board->noticeLb->text(), FunctionsBoard::kIdleNotice);
  EXPECT_FALSE(board->isRippling());
  EXPECT_TRUE(platform::animations(*board->animateView).empty()) << "stopping removes the ripple's animations";
  EXPECT_EQ(board->animateView->borderWidth(), 0);
}

TEST_F(RecorderPanel, AHeldRecordingBecomesAnEightKilohertzWavAndItsAmr) {
  // Three seconds at 8000 samples a second, 24000 in all, to match the three seconds the button is
  // held below.
  std::vector<std::int16_t> pcm(8000 * 3);
  // A sawtooth from -8000 up to 7600 that repeats after 40 samples. The arithmetic is unsigned and
  // wraps for the first 20 values of each round; the cast to 16 bits brings back the negative
  // number, so sample 5 is 2000 - 8000 = -6000.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>((i % 40) * 400 - 8000);
  platform::AudioInput::shared().queueSamples(pcm);
  press();
  // A copy taken while the recording runs, so the checks after the release do not depend on what
  // the board holds by then.
  const auto wav = board->recordedTmpFile;
  // Sliding off and back on does not cancel.
  slide(false);
  EXPECT_EQ(board->noticeLb->text(), FunctionsBoard::kWillCancelNotice);
  EXPECT_EQ(board->recordBtn->imageForState(platform::kStateNormal)->name(), "record_btn_cancel");
  slide(true);
  EXPECT_EQ(board->noticeLb->text(), FunctionsBoard::kRecordingNotice);
  mztest::ui::advance(3);
  release();
  ASSERT_EQ(overs.size(), 1u);
  ASSERT_TRUE(overs[0].finished);
  ASSERT_TRUE(overs[0].file);
  EXPECT_EQ(overs[0].file->extension(), ".amr");
  // The AMR keeps the WAV's name and differs in its extension, so the two can be matched.
  EXPECT_EQ(overs[0].file->stem(), wav.stem());
  EXPECT_EQ(wav.parent_path(), platform::AppPaths::tmp());
  auto bytes = platform::readFile(wav);
  ASSERT_TRUE(bytes) << "the WAV stays where it is";
  // A 44-byte header and 24000 samples of two bytes: 48044 bytes.
  ASSERT_EQ(bytes->size(), 44u + 8000 * 3 * 2);
  EXPECT_EQ(bytes->substr(0, 4), "RIFF");
  EXPECT_EQ(bytes->substr(8, 8), "WAVEfmt ");
  // Reads two bytes, low byte first, as WAV stores them. Going through unsigned char keeps a byte
  // of 0x80 or more from being widened as a negative number and spoiling the high half. The sample
  // rate is a four-byte field, but 8000 fits in its lower two.
  auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>((*bytes)[at]) | static_cast<unsigned char>((*bytes)[at + 1]) << 8); };
  EXPECT_EQ(u16(22), 1u) << "mono";
  EXPECT_EQ(u16(24), 8000u) << "8 kHz";
  EXPECT_EQ(u16(34), 16u) << "16-bit";
  // Sample 5 starts at byte 44 + 10 = 54; the cast to a signed 16-bit value restores its minus
  // sign.
  EXPECT_EQ(static_cast<std::int16_t>(u16(44 + 2 * 5)), pcm[5]) << "the samples the microphone heard";
  auto amr = platform::readFile(*overs[0].file);
  ASSERT_TRUE(amr);
  EXPECT_EQ(amr->substr(0, 6), "#!AMR\n");
  // Three seconds hold 150 frames of 20 ms, so the file is 6 + 4800 = 4806 bytes.
  EXPECT_EQ(amr->size(), 6u + 150 * 32) << "one 32-byte frame per 20 ms";
}

TEST_F(RecorderPanel, ReleasingOffTheButtonCancelsAndDeletesTheWav) {
  press();
  const auto wav = board->recordedTmpFile;
  // Long enough not to count as too short, so the missing toast below shows that a cancel is
  // silent.
  mztest::ui::advance(2);
  slide(false);
  release();
  ASSERT_EQ(overs.size(), 1u);
  EXPECT_FALSE(overs[0].finished);
  EXPECT_FALSE(std::filesystem::exists(wav));
  EXPECT_TRUE(toasts.empty());
}

TEST_F(RecorderPanel, TheLastNineSecondsCountDownAndTheSixtiethFinishes) {
  press();
  std::vector<std::string> notices;
  // Runs ten seconds past the limit with the finger still down. `notices[i]` is the text after
  // second i + 1, and in the countdown it names 60 - i seconds: index 51 gives 9, index 58 gives
  // 2.
  for (int second = 1; second <= 70; ++second) {
    mztest::ui::advance(1);
    notices.push_back(board->noticeLb->text());
  }
  release();  // the finger lifts long after: nothing more
  // One entry means that neither the ten extra seconds nor the late release reported the recording
  // again.
  ASSERT_EQ(overs.size(), 1u);
  EXPECT_TRUE(overs[0].finished);
  EXPECT_EQ(notices[50], FunctionsBoard::kRecordingNotice) << "the 51st second";
  EXPECT_EQ(notices[51], "还剩9秒");
  EXPECT_EQ(notices[58], "还剩2秒");
  EXPECT_EQ(notices[59], "") << "finished at the 60th tick";
  EXPECT_EQ(notices[69], "");
  EXPECT_EQ(board->recordTime, 0);
  auto amr = platform::readFile(*overs[0].file);
  ASSERT_TRUE(amr);
  // 60 seconds of 50 frames each, 32 bytes a frame: 96000 bytes after the 6-byte mark.
  EXPECT_EQ(amr->size(), 6u + 60 * 50 * 32) << "sixty seconds of frames";
}

// The name is the start time in milliseconds. 2001 began 978307200 seconds after 1970, so
// 1767225600.25 becomes 788918400.25 seconds, and the quarter second survives as the final 250.
TEST_F(RecorderPanel, TwoRecordingsGetDifferentNames) {
  press();
  mztest::ui::advance(1.5);
  release();
  press();
  mztest::ui::advance(1.2);
  release();
  ASSERT_EQ(overs.size(), 2u);
  // Two empty values would compare equal, so this also fails if neither recording gave a file.
  EXPECT_NE(overs[0].file, overs[1].file);
  // Milliseconds since 2001: the test clock starts at 2026-01-01 00:00:00 UTC.
  EXPECT_EQ(FunctionsBoard::wavFileFor(platform::fromUnixSeconds(1767225600.25)).filename(), "788918400250.wav");
}

TEST_F(RecorderPanel, ARecordingThatCouldNotBeMadeIsReportedAndNotHandedOn) {
  platform::AudioInput::shared().setAvailable(false);
  press();
  // Held well past one second, so the failure toast cannot be mixed up with the too-short one.
  mztest::ui::advance(3);
  release();
  ASSERT_EQ(overs.size(), 1u);
  EXPECT_FALSE(overs[0].finished) << "no empty voice message";
  EXPECT_EQ(toasts, (std::vector<std::string>{FunctionsBoard::kFailedToast}));
  EXPECT_TRUE(tmpFiles().empty());
}

TEST_F(RecorderPanel, FunctionButtonsHandTheirTagsOn) {
  std::vector<long> tags;
  board->setType(0);
  // Captures the local list by reference, so the taps must come before this test returns.
  board->setClickBlock([&](long tag) { tags.push_back(tag); });
  for (const char* title : {FunctionsBoard::kCameraTitle, FunctionsBoard::kAlbumTitle, FunctionsBoard::kQuickReplyTitle}) {
    ASSERT_TRUE(mztest::ui::tapButton(title, board));
  }
  EXPECT_EQ(tags, (std::vector<long>{0, 1, 2}));
  EXPECT_TRUE(board->recordView->isHidden());
}

// Each function shows its tile picture with the words centred under it, as on the phone: the
// words are whole and below the picture, and the picture's middle is a dark symbol on a light tile.
TEST_F(RecorderPanel, FunctionButtonsShowTheirPictureAboveTheirWords) {
  board->setType(0);
  board->layoutIfNeeded();
  // Drawn at two pixels a point, which is why `at` doubles its coordinates: the point 10.5 is
  // pixel 21.
  const auto drawn = board->renderImage(2);
  auto at = [&](double x, double y) { return drawn->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  auto light = [](platform::Color c) { return (c.red + c.green + c.blue) / 3; };
  int buttons = 0;
  for (const auto& view : board->buttonsView->subviews()) {
    auto button = std::dynamic_pointer_cast<platform::Button>(view);
    // Other subviews are passed over; the count after the loop keeps the test from passing with no
    // button checked.
    if (!button) continue;
    ++buttons;
    SCOPED_TRACE(button->currentTitle());
    button->layoutIfNeeded();
    // This frame is in the button row's coordinates and the picture's is in the button's. Their
    // sum is a point of the drawing as long as the row starts at the board's origin.
    const auto frame = button->frame();
    const auto picture = button->imageView()->frame();
    const auto words = button->titleLabel()->frame();
    ASSERT_GT(picture.width(), 0);
    EXPECT_NEAR(picture.midX(), frame.width() / 2, 0.5);
    EXPECT_NEAR(words.midX(), frame.width() / 2, 0.5);
    EXPECT_GE(words.y(), picture.maxY()) << "the words lie under the picture";
    EXPECT_LE(words.maxY(), frame.height());
    EXPECT_GE(words.width(), button->titleLabel()->sizeThatFits({0, 0}).width) << "the words are whole";
    // The tile's corner area is light; its middle third holds the symbol's dark ink.
    const double x = frame.x() + picture.x(), y = frame.y() + picture.y();
    EXPECT_GT(light(at(x + picture.width() * 0.15, y + picture.height() * 0.15)), 0.9);
    int dark = 0;
    // Steps of half a point are single pixels at this scale, so `dark` counts pixels, not points.
    for (double dy = picture.height() / 3; dy < picture.height() * 2 / 3; dy += 0.5)
      for (double dx = picture.width() / 3; dx < picture.width() * 2 / 3; dx += 0.5) dark += light(at(x + dx, y + dy)) < 0.6;
    EXPECT_GT(dark, 40) << "a symbol, not an empty ring";
  }
  EXPECT_EQ(buttons, 3);
}

// The talk button's words are whole, under its picture (beside it they outgrew the button).
TEST_F(RecorderPanel, TheTalkButtonShowsItsWordsWholeUnderItsPicture) {
  board->setType(1);
  board->layoutIfNeeded();
  auto& button = *board->recordBtn;
  // The picture and title get their frames from the button's own layout, so it has to run before
  // they are read.
  button.layoutIfNeeded();
  const auto picture = button.imageView()->frame();
  const auto words = button.titleLabel()->frame();
  EXPECT_EQ(button.currentTitle(), FunctionsBoard::kTalkTitle);
  EXPECT_GE(words.width(), button.titleLabel()->sizeThatFits({0, 0}).width) << "the words are whole";
  EXPECT_GE(words.y(), picture.maxY());
  EXPECT_GE(words.x(), 0);
  EXPECT_LE(words.maxX(), button.frame().width());
  EXPECT_LE(words.maxY(), button.frame().height());
}

}  // namespace
