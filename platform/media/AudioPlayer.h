#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

// What a WAV file's header says about its sound: PCM samples and how long they last.
struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t byteRate = 0;
  // Bytes of samples actually present (a "data" size beyond the file's end is cut to it).
  std::uint64_t dataBytes = 0;
  double duration() const { return byteRate == 0 ? 0 : static_cast<double>(dataBytes) / byteRate; }
};

// Reads a RIFF/WAVE file's chunks without trusting any size in them: a file that is no RIFF WAVE,
// has no PCM "fmt " chunk before its "data" chunk, or states a rate of 0 is refused.
Result<WavFormat> readWavFormat(std::string_view bytes);

class AudioPlayer;

class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
  virtual void audioPlayerBeginInterruption(AudioPlayer& player) { (void)player; }
};

// The device's player of one sound file. The stand-in opens the real WAV file (refusing one that
// does not read) and, being headless, plays silence for the file's duration on the main loop's
// clock; the end tells the delegate. An interruption (a call) is played by `interruptAll`.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  static constexpr const char* kErrorDomain = "platform.audioPlayer";

  static Result<std::shared_ptr<AudioPlayer>> withContentsOfFile(const std::filesystem::path& path);
  ~AudioPlayer();

  const std::filesystem::path& path() const { return path_; }
  const WavFormat& format() const { return format_; }
  double duration() const { return format_.duration(); }
  // Further plays after the first; 0 plays once.
  std::int64_t numberOfLoops = 0;
  void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

  bool play();
  // Stops without telling the delegate, as the system's player does.
  void stop();
  bool isPlaying() const { return playing_; }

  // Every playing player stops and tells its delegate that an interruption began.
  static void interruptAll();
  // How many players are playing now, and how many plays began since the last reset.
  static std::size_t playingCount();
  static std::size_t playsStarted();

 private:
  AudioPlayer(std::filesystem::path path, WavFormat format) : path_(std::move(path)), format_(format) {}
  void finished();

  std::filesystem::path path_;
  WavFormat format_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
  bool playing_ = false;
  std::int64_t loopsLeft_ = 0;
  Timer end_;
};

}  // namespace platform
