#pragma once

#include <functional>
#include <string>

namespace platform {

// The device's shared audio: the category the app asked for, whether it is active, and the
// microphone permission question. The person's answer is the stand-in's setting (a test sets
// it); on a system that offers no question the answer is "cannot ask".
class AudioSession {
 public:
  static constexpr const char* kCategoryPlayAndRecord = "PlayAndRecord";
  static constexpr const char* kCategoryPlayback = "Playback";
  static constexpr const char* kCategoryAmbient = "Ambient";

  enum class RecordPermission { Granted, Denied, CannotAsk };

  static AudioSession& shared();

  const std::string& category() const { return category_; }
  bool setCategory(std::string category);
  bool isActive() const { return active_; }
  bool setActive(bool active);

  // Whether this system can ask for the microphone permission at all.
  bool canRequestRecordPermission() const { return permission_ != RecordPermission::CannotAsk; }
  // Asks; the answer arrives later, from another thread, as the system's does: callers move their
  // work to the main queue themselves. Without a question the handler is not called.
  void requestRecordPermission(std::function<void(bool granted)> answer);
  int permissionRequests() const { return requests_; }

  RecordPermission recordPermission() const { return permission_; }
  void setRecordPermission(RecordPermission permission) { permission_ = permission; }

 private:
  std::string category_ = kCategoryAmbient;
  bool active_ = false;
  RecordPermission permission_ = RecordPermission::Granted;
  int requests_ = 0;
};

}  // namespace platform
