/*
 * Judges the access token by its age, refreshes it, and keeps one process-wide flag saying that a
 * token was refused. The age comes from the session's stamped date and the main loop's clock.
 * tokenRejected raises the flag and shows the alert once; sessionEnded lowers it, and until then
 * further refusals do nothing. The flag is read and written under its mutex, since refusals may
 * come from any thread.
 */
#include "account/MZTokenLife.h"

#include <mutex>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/PLLoginService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"

namespace {

struct Rejection {
  std::mutex mutex;
  bool raised = false;
};

Rejection& rejection() {
  // Allocated once and never deleted, so the reset hook and late callers never meet a destroyed
  // mutex. The hook lowers the flag instead of replacing the object.
  static Rejection* state = [] {
    auto* created = new Rejection;
    platform::registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->raised = false;
    });
    return created;
  }();
  return *state;
}

// The error with the text to show: the server's own, else "服务器请求错误".
platform::Error shownError(platform::Error error) {
  if (!PLServiceError::isServerResponseError(error)) error.message = PLServiceError::kServerRequestErrorText;
  return error;
}

}  // namespace

bool MZTokenLife::stillAccepted(platform::TimePoint stamped) {
  // The limit itself is out: at exactly 604800 seconds the token is no longer accepted.
  return platform::RunLoop::main().now() - stamped < std::chrono::seconds(kExpireAfterSeconds);
}

void MZTokenLife::refreshIfAging(CompletionBlock block) {
  auto session = MZKeyChainController::sharedInstance();
  const auto& token = session->tokenValue();
  const auto& stamped = session->tokenDate();
  if (token && stamped && !token->empty() && session->shopId()) {
    const auto age = platform::RunLoop::main().now() - *stamped;
    // Both bounds are strict. A token 4 days old (345600 seconds) is refreshed; one of exactly
    // 259200 seconds is not yet, and one of 604800 is past refreshing.
    if (age > std::chrono::seconds(kRefreshAfterSeconds) && age < std::chrono::seconds(kExpireAfterSeconds)) {
      refresh(std::move(block));
      return;
    }
  }
  block(platform::success());
}

void MZTokenLife::refresh(CompletionBlock block) {
  auto session = MZKeyChainController::sharedInstance();
  const auto& token = session->tokenValue();
  // Repeats the presence checks of refreshIfAging because refresh can be called directly; the age
  // is not checked here.
  if (!token || !session->tokenDate() || token->empty() || !session->shopId()) {
    block(PLServiceError::argumentError("无法刷新Token"));
    return;
  }
  PLLoginService::refreshAccessTokenWithResultBlock(PLCompletionStep<PLLoginDataModel>(
      std::move(block), "refreshed tokens",
      [](const platform::Result<PLLoginDataModel>& tokens, const CompletionBlock& done) {
        if (!tokens) return done(shownError(tokens.error()));
        // The session is told before the block runs, so the block already sees the session's state
        // after the refresh. On failure this is skipped.
        MZKeyChainController::sharedInstance()->tokensRefreshed();
        done(platform::success());
      }));
}

void MZTokenLife::tokenRejected() {
  {
    auto& state = rejection();
    std::lock_guard lock(state.mutex);
    // Test and set happen under one lock, so of two simultaneous refusals only one gets past this
    // line.
    if (state.raised) return;
    state.raised = true;
  }
  // The lock is released by now. The alert may run on this very thread, and anything in it that
  // asked rejected() would otherwise block on a mutex its own thread holds.
  auto show = [] { APNSManager::sharedInstance().handlePNNoticeForLogoutWithMessage("身份验证失败,请重新登录"); };
  // The alert is a screen: it comes up on the main loop whoever reported the refusal.
  if (platform::RunLoop::main().isLoopThread()) {
    show();
  } else {
    platform::RunLoop::main().post(show);
  }
}

bool MZTokenLife::rejected() {
  auto& state = rejection();
  std::lock_guard lock(state.mutex);
  return state.raised;
}

void MZTokenLife::sessionEnded() {
  auto& state = rejection();
  std::lock_guard lock(state.mutex);
  state.raised = false;
}
