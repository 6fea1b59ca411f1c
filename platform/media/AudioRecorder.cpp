/*
 * Turns elapsed main-loop time into a WAV file. record() only notes the start time; stop()
 * converts the time since then into a frame count, takes that many samples from the shared
 * microphone input and writes the file in one go. Until then no audio is held.
 */
#include "platform/media/AudioRecorder.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

namespace platform {

AudioInput& AudioInput::shared() { return resettableSingleton<AudioInput>(); }

void AudioInput::queueSamples(const std::vector<std::int16_t>& samples) {
  queued_.insert(queued_.end(), samples.begin(), samples.end());
}

// With 3 samples queued and a count of 5, the result is those 3 followed by 2 of the tone, so the
// caller gets exactly the count it asked for.
std::vector<std::int16_t> AudioInput::take(std::size_t count, double sampleRate) {
  std::vector<std::int16_t> out;
  out.reserve(count);
  while (out.size() < count && queuedAt_ < queued_.size()) out.push_back(queued_[queuedAt_++]);
  // Once the queue is used up it is emptied and the read index goes back to 0, so samples queued
  // later are read from their first one.
  if (queuedAt_ == queued_.size()) {
    queued_.clear();
    queuedAt_ = 0;
  }
  constexpr double kTwoPi = 6.283185307179586;
  while (out.size() < count) {
    // The phase lives on between calls, so the tone continues where the last take left it; queued
    // samples do not advance it.
    const double t = static_cast<double>(phase_++) / sampleRate;
    out.push_back(static_cast<std::int16_t>(std::lround(8000.0 * std::sin(kTwoPi * 440.0 * t))));
  }
  return out;
}

namespace {

void put16(std::string& out, std::uint16_t v) {
  // Low byte first by shifting, so the file is little-endian whatever the host's byte order.
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

Error audioError(std::int64_t code, const std::string& message) { return Error(AudioRecorder::kErrorDomain, code, message); }

}  // namespace

std::string wavFileBytes(const std::vector<std::int16_t>& samples, double sampleRate, int channels) {
  const auto rate = static_cast<std::uint32_t>(std::lround(sampleRate));
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8 byte tag and size field: 44 header bytes minus 8 is 36,
  // plus the data.
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // linear PCM
  put16(out, static_cast<std::uint16_t>(channels));
  put32(out, rate);
  // Bytes per second: 8000 Hz mono gives 8000 * 1 * 2 = 16000.
  put32(out, rate * static_cast<std::uint32_t>(channels) * 2);
  put16(out, static_cast<std::uint16_t>(channels * 2));
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (auto s : samples) put16(out, static_cast<std::uint16_t>(s));
  return out;
}

Result<std::shared_ptr<AudioRecorder>> AudioRecorder::create(const std::filesystem::path& file, AudioRecordingSettings settings) {
  if (!AudioInput::shared().isAvailable()) return audioError(1, "the microphone is not available");
  // Written as !(rate > 0) so that NaN is refused along with zero and negative rates.
  if (settings.bitsPerSample != 16 || (settings.channels != 1 && settings.channels != 2) || !(settings.sampleRate > 0) ||
      settings.sampleRate > 192000) {
    return audioError(2, "unsupported recording settings");
  }
  std::error_code ec;
  // A bare file name has an empty parent path and is refused too. The error code overload reports
  // a failed lookup as false instead of throwing.
  if (file.empty() || !std::filesystem::is_directory(file.parent_path(), ec)) {
    return audioError(3, "no folder for the recording: " + file.string());
  }
  return std::shared_ptr<AudioRecorder>(new AudioRecorder(file, settings));
}

bool AudioRecorder::prepareToRecord() {
  // The file exists from here on, empty until the recording stops.
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out);
}

bool AudioRecorder::record() {
  if (!AudioInput::shared().isAvailable()) return false;
  // A call while already recording keeps the first start time, so the recording runs on.
  if (!start_) start_ = RunLoop::main().now();
  return true;
}

double AudioRecorder::currentTime() const {
  if (!start_) return recorded_;
  return std::chrono::duration<double>(RunLoop::main().now() - *start_).count();
}

void AudioRecorder::stop() {
  if (!start_) return;
  // Must come before the reset: currentTime() measures from start_, and afterwards answers with
  // this stored value.
  recorded_ = std::max(0.0, currentTime());
  start_.reset();
  // 1.5 seconds at 8000 Hz is 12000 frames, which in stereo means taking 24000 samples.
  const auto frames = static_cast<std::size_t>(std::llround(recorded_ * settings_.sampleRate));
  const auto samples = AudioInput::shared().take(frames * static_cast<std::size_t>(settings_.channels), settings_.sampleRate);
  // A failed write loses the recording, as a full disk would; the file stays empty.
  if (auto written = writeFileAtomically(file_, wavFileBytes(samples, settings_.sampleRate, settings_.channels)); !written) {
    logError("recording not written: " + written.error().describe());
  }
}

}  // namespace platform
