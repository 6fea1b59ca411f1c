/*
 * Plays a WAV file as silence: a play enters the player in a shared list and sets one main-loop
 * timer for the whole playing time, and that timer's firing ends the play and tells the delegate.
 * Stopping cancels the timer, so the delegate hears no finish. The list holds weak pointers and
 * keeps no player alive, so its readers lock each entry first.
 */
#include "platform/media/AudioPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Singletons.h"

namespace platform {

namespace {

// The players playing now, so an interruption reaches each; main loop only.
struct Playing {
  std::vector<std::weak_ptr<AudioPlayer>> players;
  std::size_t started = 0;
};

Playing& playing() {
  static Playing state;
  static std::once_flag once;
  std::call_once(once, [] {
    registerResetHook([] { playing() = Playing{}; });
  });
  return state;
}

void forget(const AudioPlayer* player) {
  auto& list = playing().players;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [player](const std::weak_ptr<AudioPlayer>& p) {
                              // Entries whose player is gone are swept out here too, whichever
                              // player is being forgotten.
                              auto held = p.lock();
                              return !held || held.get() == player;
                            }),
             list.end());
}

}  // namespace

Result<std::shared_ptr<AudioPlayer>> AudioPlayer::withContentsOfFile(const std::filesystem::path& path) {
  auto bytes = readFile(path);
  if (!bytes) return bytes.error();
  auto format = readWavFormat(*bytes);
  if (!format) return format.error();
  return std::shared_ptr<AudioPlayer>(new AudioPlayer(path, *format));
}

AudioPlayer::~AudioPlayer() { end_.invalidate(); }

bool AudioPlayer::play() {
  if (playing_) return true;
  playing_ = true;
  loopsLeft_ = numberOfLoops;
  auto& state = playing();
  ++state.started;
  // Removing any earlier entry first keeps each player in the list at most once.
  forget(this);
  state.players.push_back(weak_from_this());
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  // The loops are folded into one timer: a 2 second file with numberOfLoops 2 ends after 2 * (1 +
  // 2) = 6 seconds. A negative count plays once, like 0.
  const auto length = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(duration() * (1 + std::max<std::int64_t>(0, numberOfLoops))));
  end_ = RunLoop::main().schedule(length, [weak] {
    if (auto self = weak.lock()) self->finished();
  });
  return true;
}

void AudioPlayer::stop() {
  end_.invalidate();
  playing_ = false;
  forget(this);
}

void AudioPlayer::finished() {
  // Cleared before the delegate is told, so the delegate may call play() again from its callback.
  playing_ = false;
  forget(this);
  if (auto d = delegate_.lock()) d->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::interruptAll() {
  // Works on a copy, since stop() erases from the shared list and would invalidate the loop's
  // iterators.
  auto list = playing().players;
  for (const auto& weak : list) {
    auto player = weak.lock();
    if (!player || !player->playing_) continue;
    player->stop();
    if (auto d = player->delegate_.lock()) d->audioPlayerBeginInterruption(*player);
  }
}

std::size_t AudioPlayer::playingCount() {
  auto& list = playing().players;
  return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const std::weak_ptr<AudioPlayer>& p) {
    auto held = p.lock();
    return held && held->playing_;
  }));
}

std::size_t AudioPlayer::playsStarted() { return playing().started; }

}  // namespace platform
