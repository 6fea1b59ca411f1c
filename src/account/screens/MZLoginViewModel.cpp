/*
 * Runs the sign-in as two chained requests: first the tokens, then the account record, whose
 * avatar, nickname and admin id go to the key chain controller. The access token is stored and the
 * push registration told between the two. A failure in either step ends the chain and reaches the
 * caller's ResultBlock with a text fit to show.
 */
#include "account/screens/MZLoginViewModel.h"

#include "account/MZKeyChainController.h"
#include "account/PLLoginService.h"
#include "account/screens/MZAccountService.h"
#include "platform/foundation/Completion.h"
#include "service/PLCompletionStep.h"
#include "account/MZPushRegistration.h"
#include "service/PLServiceError.h"
#include "account/MZTokenLife.h"

std::string MZLoginViewModel::messageFor(const platform::Error& error) {
  return PLServiceError::isServerResponseError(error) ? error.message : std::string(kConnectionFailedText);
}

namespace {

// Works on its own copy of the error. The message is worked out first because messageFor has to
// classify the error as it arrived, before the code is replaced.
platform::Error shownError(platform::Error error, std::int64_t code) {
  error.message = MZLoginViewModel::messageFor(error);
  error.code = code;
  return error;
}

}  // namespace

void MZLoginViewModel::login(const std::string& userName, const std::string& psw, ResultBlock result) {
  PLLoginService::loginWithUserName(
      userName, psw,
      PLCompletionStep<PLLoginDataModel>(
          std::move(result), "sign-in tokens",
          [userName](platform::Result<PLLoginDataModel> tokens, const ResultBlock& signedIn) {
            // The login's code is kept, so a screen can tell 10100 from 10005; the account step
            // below reports 0 whatever code its error had.
            if (!tokens) return signedIn(shownError(tokens.error(), tokens.error().code));
            MZTokenLife::sessionEnded();
            MZKeyChainController::sharedInstance()->setToken(tokens->access_token);
            MZPushRegistration::sharedInstance().signedIn();
            MZPushRegistration::sharedInstance().sendStoredToken(false);
            MZAccountService::getAccountByUserName(
                userName, PLCompletionStep<MZAccountModel>(
                              signedIn, "signed-in account",
                              [](platform::Result<MZAccountModel> account, const ResultBlock& signedIn) {
                                // The token stays: the user is signed in on the gateway and may simply try again.
                                if (!account) return signedIn(shownError(account.error(), 0));
                                auto session = MZKeyChainController::sharedInstance();
                                session->saveUserAvatar(account->avatar);
                                // Stays empty when the record has no admin_id; the nickname is
                                // saved either way.
                                std::optional<std::int64_t> adminId;
                                if (account->admin_id) adminId = PLServiceError::integerValue(*account->admin_id);
                                MZKeyChainController::putNickName(account->nick_name, adminId);
                                signedIn(platform::success());
                              }));
          }));
}
