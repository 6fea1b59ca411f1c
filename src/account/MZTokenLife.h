#pragma once

#include <cstdint>

#include "platform/foundation/Clock.h"
#include "service/PLResultCompletion.h"

// How long the gateway's access token is good for, and what ends it early. The gateway says
// nothing of a token's expiry, so the client judges its age from the date the session stamped on
// it: worth refreshing after 3 days, refused after 7. A token the gateway or the chat back end
// refuses raises one forced-logout alert (the push manager's); its answer signs out.
class MZTokenLife {
 public:
  // Done, or the error whose message is the text to show.
  using CompletionBlock = PLResultCompletion<void>;

  static constexpr std::int64_t kRefreshAfterSeconds = 259200;  // 3 days
  static constexpr std::int64_t kExpireAfterSeconds = 604800;   // 7 days

  // A token stamped at `stamped` is still taken: it is less than 7 days old.
  static bool stillAccepted(platform::TimePoint stamped);

  // Once after the splash: a token in its refresh window (more than 3 and less than 7 days old,
  // with a shop chosen) is refreshed; any other is left as it is, and the block told at once.
  static void refreshIfAging(CompletionBlock block);
  // Trades the stored refresh token for new tokens; the session takes them and stamps their date.
  // A failure leaves the token and its date as they were.
  static void refresh(CompletionBlock block);

  // The gateway or the chat back end refused the token. The first refusal raises the forced-logout
  // alert; later ones wait for its answer. Any thread: two refusals at once raise one alert.
  static void tokenRejected();
  // A refusal waits for the alert's answer (the work that needs a live session is skipped meanwhile).
  static bool rejected();
  // A sign-in or a sign-out ends what a refusal said of the old token.
  static void sessionEnded();
};
