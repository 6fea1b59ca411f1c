#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"

// A completion that runs `step(answer, next)` when it is answered; `step` answers `next` or hands
// it on to a further call. Dropped unanswered on purpose (a cancelled call), it drops `next` with
// it, so a cancel stays silent down the chain; lost, it hands the "lost" error to `step` as any
// other answer.
template <class A, class T, class Step>
platform::Completion<platform::Result<A>> PLCompletionStep(platform::Completion<platform::Result<T>> next,
                                                           std::string what, Step step) {
  struct Hold {
    explicit Hold(platform::Completion<platform::Result<T>> n) : next(std::move(n)) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() {
      if (!answered) next.abandon();
    }
    platform::Completion<platform::Result<T>> next;
    bool answered = false;
  };
  auto hold = std::make_shared<Hold>(std::move(next));
  return {[hold, step = std::move(step)](platform::Result<A> answer) {
            hold->answered = true;
            step(std::move(answer), hold->next);
          },
          std::move(what)};
}
