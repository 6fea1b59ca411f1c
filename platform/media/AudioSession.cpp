/*
 * Keeps the app's audio category, active flag and microphone permission; the permission answer is
 * delivered through a separate queue, not inside the call that asks.
 */
#include "platform/media/AudioSession.h"

#include <memory>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Singletons.h"

namespace platform {

namespace {
// The system answers the permission question on a thread of its own.
DispatchQueue& answerQueue() {
  // Never deleted, so the queue is not torn down with the other statics at exit.
  static DispatchQueue* queue = new DispatchQueue("platform.audio.permission");
  return *queue;
}
}  // namespace

AudioSession& AudioSession::shared() { return resettableSingleton<AudioSession>(); }

bool AudioSession::setCategory(std::string category) {
  category_ = std::move(category);
  return true;
}

bool AudioSession::setActive(bool active) {
  active_ = active;
  return true;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  if (!canRequestRecordPermission() || !answer) return;
  ++requests_;
  // Read at the time of asking, so a later setRecordPermission() does not change an answer already
  // under way.
  const bool granted = permission_ == RecordPermission::Granted;
  answerQueue().async([answer = std::move(answer), granted] { answer(granted); });
}

}  // namespace platform
