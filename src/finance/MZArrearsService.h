#pragma once

#include <memory>

#include "service/MZOauthEntryService.h"

// Whether the shop's account on the platform still covers its fees.
class MZArrearsService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kEnough{"xsm.funds.account.balance/1.0.0/enough"};

  static MZArrearsService& klass();

  // Asks for the chosen shop ("mzv_id"); without a chosen shop nothing is sent and the argument
  // error answers at once.
  static std::shared_ptr<platform::HttpTask> getAccountBalanceEnoughWithBlock(PLResultCompletion<bool> completion);
  // "is_enough" of the reply's "response"; a reply without it is an error, never a guess.
  static platform::Result<bool> isEnoughFromReply(const nlohmann::json& reply);
};
