#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/WavFormat.h"

namespace platform {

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
