#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/MZTeamRuleModel.h"
#include "customers/MZUserLevelReplies.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The shop's user levels, which the platform keeps as free member cards: the list a page of
// twenty at a time, adding a level, and setting one customer's level.
class MZUserLevelService : public MZOauthEntryService {
 public:
  using Levels = std::vector<MZTeamRuleModel>;
  // No list and no error: a reply without its list of cards.
  using LevelList = std::optional<Levels>;
  using Completion = PLCachedCompletion<LevelList>;
  // What adding a level answers: the new card's id and the reply's success flag.
  using Added = MZUserLevelReplies::Added;
  static constexpr PLServiceEndpoint kLevels{"mzv.membercard.freecards/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kAdd{"mzv.membercard/1.0.0/add"};
  static constexpr PLServiceEndpoint kSetFansLevel{"mzv.membercard.fanslevel/1.0.0/set", "GET"};
  static constexpr std::int32_t kPageSize = 20;
  // A level's value v is kept on the platform as the level number v × 10.
  static constexpr std::int64_t kLevelStep = 10;
  static constexpr const char* kBackgroundColour = "#55bd47";

  static MZUserLevelService& klass();
  // With needCache the reply is stored and a stored one goes to `resultBlock` first (only when
  // there is one); without it nothing is stored or read.
  static std::shared_ptr<platform::HttpTask> getTeamInfoWithPage(std::int64_t page, bool needCache, Completion resultBlock);
  // A missing name or order answers the argument error at once and sends nothing (an empty name
  // is sent).
  static std::shared_ptr<platform::HttpTask> setTeamInfoWithRuleName(const std::optional<std::string>& name,
                                                                     std::optional<std::int32_t> listOrder,
                                                                     PLResultCompletion<Added> resultBlock);
  // The customer's id is `user_id` for a WeChat fan ("weixin") and `buyer_id` otherwise. A missing
  // argument, or an id text that is not a whole number other than 0, answers the argument error at
  // once and sends nothing: no level is set for a customer nobody chose.
  static std::shared_ptr<platform::HttpTask> updateFansLevelWithFansId(const std::optional<std::string>& fansId,
                                                                       const std::optional<std::string>& registerType,
                                                                       std::optional<std::int64_t> levelId,
                                                                       PLResultCompletion<bool> resultBlock);

  static platform::Result<LevelList> levelsFromReply(const nlohmann::json& reply) { return MZUserLevelReplies::levelsFromReply(reply); }
};
