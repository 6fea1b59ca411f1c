#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"

namespace platform {

// The device's microphone: where a recording's PCM comes from. Tests queue the samples it hears;
// without queued samples it hears a steady 440 Hz tone (the program's microphone). It can be made
// unavailable, as a device whose input is taken by another app, so recorders cannot be created.
class AudioInput {
 public:
  static AudioInput& shared();

  // 16-bit samples heard next, at the recorder's rate, before the tone resumes.
  void queueSamples(const std::vector<std::int16_t>& samples);
  // The next `count` samples: the queued ones first, then the tone.
  std::vector<std::int16_t> take(std::size_t count, double sampleRate);

  bool isAvailable() const { return available_; }
  void setAvailable(bool available) { available_ = available; }

 private:
  std::vector<std::int16_t> queued_;
  std::size_t queuedAt_ = 0;
  std::uint64_t phase_ = 0;
  bool available_ = true;
};

// Linear PCM settings of a recording.
struct AudioRecordingSettings {
  double sampleRate = 8000.0;
  int bitsPerSample = 16;
  int channels = 1;
};

// Records the microphone into a WAV file for as long as the main loop's clock says it ran: what
// the clock passed between record() and stop() becomes that many samples of AudioInput, written as
// a RIFF WAV file (16-bit little-endian PCM) when the recording stops.
class AudioRecorder {
 public:
  static constexpr const char* kErrorDomain = "platform.audio";

  // Fails without a microphone, for settings other than 16-bit mono or stereo PCM at a positive
  // rate, or when the file cannot be made (its folder missing or not writable).
  static Result<std::shared_ptr<AudioRecorder>> create(const std::filesystem::path& file, AudioRecordingSettings settings);

  bool prepareToRecord();
  // Starts (or restarts) the recording; false when it could not begin.
  bool record();
  // Ends the recording and writes the file; does nothing when not recording.
  void stop();
  bool isRecording() const { return start_.has_value(); }
  const std::filesystem::path& url() const { return file_; }
  // Seconds recorded so far (of the running recording, or of the last one).
  double currentTime() const;

 private:
  AudioRecorder(std::filesystem::path file, AudioRecordingSettings settings) : file_(std::move(file)), settings_(settings) {}
  std::filesystem::path file_;
  AudioRecordingSettings settings_;
  std::optional<TimePoint> start_;
  double recorded_ = 0;
};

// The RIFF WAV bytes of 16-bit PCM samples.
std::string wavFileBytes(const std::vector<std::int16_t>& samples, double sampleRate, int channels);

}  // namespace platform
