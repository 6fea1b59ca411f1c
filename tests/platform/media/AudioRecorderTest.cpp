// The recorder and audio-session stand-ins: real WAV files from the microphone's samples for the
// time the clock ran, refusals, and the permission answer from another thread.
#include <gtest/gtest.h>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::AudioRecorder;

TEST(AudioRecorder, WritesTheHeardSamplesForTheTimeRecorded) {
  // The folder must exist first: the recorder refuses a path whose folder is missing, as the next
  // test shows.
  std::filesystem::create_directories(platform::AppPaths::tmp());
  const auto file = platform::AppPaths::tmp() / "a.wav";
  platform::AudioInput::shared().queueSamples({1, -2, 3});
  auto recorder = AudioRecorder::create(file, {8000, 16, 1});
  ASSERT_TRUE(recorder) << recorder.error();
  ASSERT_TRUE((*recorder)->prepareToRecord());
  ASSERT_TRUE((*recorder)->record());
  // Recorded time follows the run loop's clock, which is moved by hand, so the length is exact and
  // the test need not wait.
  platform::RunLoop::main().advance(std::chrono::milliseconds(500));
  (*recorder)->stop();
  auto bytes = platform::readFile(file);
  ASSERT_TRUE(bytes);
  // A 44-byte header, then half a second at 8000 samples a second: 4000 samples of 2 bytes, 8044
  // bytes in all.
  ASSERT_EQ(bytes->size(), 44u + 4000 * 2);
  EXPECT_EQ(bytes->substr(36, 4), "data");
  // Sample 1 fills bytes 44 and 45, so byte 46 is the low byte of sample -2, 0xFE, which reads as
  // -2 when signed.
  EXPECT_EQ(static_cast<signed char>((*bytes)[46]), -2) << "queued samples first";
  EXPECT_DOUBLE_EQ((*recorder)->currentTime(), 0.5);
  // The tone follows: not silence.
  bool sound = false;
  // The three queued samples end at byte 49.
  for (std::size_t i = 50; i < bytes->size(); ++i) sound = sound || (*bytes)[i] != 0;
  EXPECT_TRUE(sound);
}

TEST(AudioRecorder, RefusesWhatItCannotRecord) {
  std::filesystem::create_directories(platform::AppPaths::tmp());
  struct Case {
    std::filesystem::path file;
    platform::AudioRecordingSettings settings;
    bool microphone;
  };
  const auto ok = platform::AppPaths::tmp() / "b.wav";
  // Each case departs from a working setup in one point: the folder, the sample size, the rate,
  // the channel count or the microphone.
  for (const auto& c : std::vector<Case>{{platform::AppPaths::tmp() / "none" / "b.wav", {8000, 16, 1}, true},
                                         {ok, {8000, 8, 1}, true},
                                         {ok, {0, 16, 1}, true},
                                         {ok, {8000, 16, 3}, true},
                                         {ok, {8000, 16, 1}, false}}) {
    platform::AudioInput::shared().setAvailable(c.microphone);
    auto recorder = AudioRecorder::create(c.file, c.settings);
    EXPECT_FALSE(recorder) << c.file << " " << c.settings.bitsPerSample;
    if (!recorder) {
      EXPECT_EQ(recorder.error().domain, AudioRecorder::kErrorDomain);
    }
  }
  // A refusal must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(ok));
}

TEST(AudioSession, ThePermissionAnswerComesFromAnotherThreadOrNotAtAll) {
  using P = platform::AudioSession::RecordPermission;
  for (auto permission : {P::Granted, P::Denied, P::CannotAsk}) {
    auto& session = platform::AudioSession::shared();
    session.setRecordPermission(permission);
    // Stays empty when no answer comes, which a plain bool could not tell from a denial.
    std::optional<bool> answer;
    // Starts as true so that the check below passes only if the callback ran and found itself off
    // the main queue.
    bool onMain = true;
    session.requestRecordPermission([&](bool granted) {
      onMain = platform::DispatchQueue::main().isCurrent();
      answer = granted;
    });
    // The callback writes to locals of this loop pass, so its answer is awaited here, before they
    // are read or go out of scope.
    mztest::settle();
    if (permission == P::CannotAsk) {
      EXPECT_FALSE(session.canRequestRecordPermission());
      EXPECT_FALSE(answer);
    } else {
      ASSERT_TRUE(answer);
      EXPECT_EQ(*answer, permission == P::Granted);
      EXPECT_FALSE(onMain);
    }
  }
}

}  // namespace
