#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Result.h"
#include "service/PLCompletionStep.h"
#include "service/PLResultCompletion.h"
#include "service/PLServiceError.h"

// Where an answer of a cached call came from.
enum class PLReplyOrigin { Stored, Server };

// The answer of a call that hands over its stored reply before the server's: `handler(reply,
// PLReplyOrigin::Stored)` before the call returns (an error when the stored reply no longer maps,
// or `PLServiceError::kNoStoredReply` when nothing is stored, unless `quietWhenNothingStored`),
// then `handler(reply, PLReplyOrigin::Server)` once. The server's answer is a completion like any
// other: lost, it is answered with the "lost" error; a cancelled call drops it silently, and so
// does a service whose stored answer was the whole answer (`server().abandon()`). A caller that
// wants only the server's answer passes a plain result completion.
template <class T>
class PLCachedCompletion {
 public:
  using Handler = std::function<void(platform::Result<T>, PLReplyOrigin)>;
  using StoredHandler = std::function<void(platform::Result<T>)>;

  PLCachedCompletion() = default;
  PLCachedCompletion(Handler handler, std::string what) {
    if (!handler) return;
    auto shared = std::make_shared<const Handler>(std::move(handler));
    stored_ = std::make_shared<const StoredHandler>(
        [shared](platform::Result<T> reply) { (*shared)(std::move(reply), PLReplyOrigin::Stored); });
    server_ = {[shared](platform::Result<T> reply) { (*shared)(std::move(reply), PLReplyOrigin::Server); },
               std::move(what)};
  }
  // A caller that wants only the server's answer.
  // NOLINTNEXTLINE(google-explicit-constructor)
  PLCachedCompletion(PLResultCompletion<T> server) : server_(std::move(server)) {}
  // The two halves apart: a handler for the stored reply and the server's completion.
  static PLCachedCompletion fromParts(StoredHandler stored, PLResultCompletion<T> server) {
    PLCachedCompletion parts(std::move(server));
    if (stored) parts.stored_ = std::make_shared<const StoredHandler>(std::move(stored));
    return parts;
  }

  // The same completion, told nothing when nothing is stored (the server's answer follows anyway).
  PLCachedCompletion quietWhenNothingStored() const {
    auto quiet = *this;
    quiet.quiet_ = true;
    return quiet;
  }

  void stored(platform::Result<T> reply) const {
    if (!stored_) return;
    if (quiet_ && !reply && reply.error().code == PLServiceError::kNoStoredReply) return;
    (*stored_)(std::move(reply));
  }
  const PLResultCompletion<T>& server() const { return server_; }
  bool hearsStored() const { return static_cast<bool>(stored_); }
  // Hands an answer on as it came: a step between a cached call and its caller.
  void operator()(platform::Result<T> reply, PLReplyOrigin origin) const {
    if (origin == PLReplyOrigin::Stored) return stored(std::move(reply));
    server_(std::move(reply));
  }

 private:
  std::shared_ptr<const StoredHandler> stored_;
  PLResultCompletion<T> server_;
  bool quiet_ = false;
};

// A cached completion that runs `step(answer, origin, next)` for each answer, as PLCompletionStep
// does for one: dropped unanswered on purpose (a cancelled call), it drops `next` with it.
template <class A, class T, class Step>
PLCachedCompletion<A> PLCachedCompletionStep(PLCachedCompletion<T> next, std::string what, Step step) {
  auto shared = std::make_shared<Step>(std::move(step));
  auto server = PLCompletionStep<A>(next.server(), std::move(what),
                                    [shared, next](platform::Result<A> answer, const PLResultCompletion<T>&) {
                                      (*shared)(std::move(answer), PLReplyOrigin::Server, next);
                                    });
  return PLCachedCompletion<A>::fromParts(
      [shared, next](platform::Result<A> stored) { (*shared)(std::move(stored), PLReplyOrigin::Stored, next); },
      std::move(server));
}
