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

std::uint32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

std::uint16_t le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

Error wavError(const std::string& reason) { return Error{AudioPlayer::kErrorDomain, 1, reason}; }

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
                              auto held = p.lock();
                              return !held || held.get() == player;
                            }),
             list.end());
}

}  // namespace

Result<WavFormat> readWavFormat(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return wavError("not a RIFF WAVE file");
  }
  std::optional<WavFormat> format;
  std::size_t at = 12;
  while (bytes.size() - at >= 8) {
    const auto id = bytes.substr(at, 4);
    const std::uint64_t size = le32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::uint64_t present = std::min<std::uint64_t>(size, bytes.size() - body);
    if (id == "fmt ") {
      if (present < 16) return wavError("format chunk too short");
      WavFormat f;
      const auto tag = le16(bytes, body);
      f.channels = le16(bytes, body + 2);
      f.sampleRate = le32(bytes, body + 4);
      f.byteRate = le32(bytes, body + 8);
      f.bitsPerSample = le16(bytes, body + 14);
      if (tag != 1) return wavError("not PCM");
      if (f.channels == 0 || f.sampleRate == 0 || f.bitsPerSample == 0 || f.byteRate == 0) return wavError("empty format");
      format = f;
    } else if (id == "data") {
      if (!format) return wavError("data before format");
      format->dataBytes = present;
      return *format;
    }
    // Chunks are padded to an even size.
    const std::uint64_t next = body + size + (size & 1);
    if (next > bytes.size()) break;
    at = static_cast<std::size_t>(next);
  }
  return wavError("no data chunk");
}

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
  forget(this);
  state.players.push_back(weak_from_this());
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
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
  playing_ = false;
  forget(this);
  if (auto d = delegate_.lock()) d->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::interruptAll() {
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
