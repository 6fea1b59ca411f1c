#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The device's system sounds as the chat uses them: the vibration sound and the arrival tone.
// Headless, the default only records what would have sounded, so tests and logs can tell.
class MZChatAlertSound {
 public:
  static constexpr int kVibrate = 4095;
  static constexpr int kNewMessageSound = 1016;

  virtual ~MZChatAlertSound() = default;
  virtual void playSystemSound(int soundId) = 0;
};

class MZRecordedAlertSound : public MZChatAlertSound {
 public:
  // The sounds recorded, oldest first; beyond kKeptSounds the oldest are dropped in steps (at least
  // the newest kKeptSounds stay): each pushed message plays, and the program runs for long.
  static constexpr std::size_t kKeptSounds = 1000;
  void playSystemSound(int soundId) override {
    std::lock_guard lock(mutex_);
    played_.push_back(soundId);
    if (played_.size() >= 2 * kKeptSounds) played_.erase(played_.begin(), played_.end() - static_cast<std::ptrdiff_t>(kKeptSounds));
  }
  std::vector<int> played() const {
    std::lock_guard lock(mutex_);
    return played_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> played_;
};
