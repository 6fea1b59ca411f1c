#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/MZCustomerIntegralModel.h"
#include "customers/MZCustomerTagModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The shop's customer tags with their auto-tag conditions, and the shop's point rules: the lists
// and their changes. Stateless; nothing is cached.
class MZCustomerSettingService : public MZOauthEntryService {
 public:
  using Tags = std::vector<MZCustomerTagModel>;
  using Rules = std::vector<MZCustomerIntegralModel>;
  using Completion = PLResultCompletion<Tags>;
  // The change operations' types; any other is refused before anything is sent.
  enum OperateType : int { kAdd = 0, kUpdate = 1, kDelete = 2 };

  static constexpr PLServiceEndpoint kTags{"mzv.crm.tags/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kRules{"mzv.crm.pointrules/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kTagAdd{"mzv.crm.tag/1.0.0/add"};
  static constexpr PLServiceEndpoint kTagUpdate{"mzv.crm.tag/1.0.0/update"};
  static constexpr PLServiceEndpoint kTagDelete{"mzv.crm.tag/1.0.0/delete"};
  static constexpr PLServiceEndpoint kRuleAdd{"mzv.crm.pointrule/1.0.0/add"};
  static constexpr PLServiceEndpoint kRuleUpdate{"mzv.crm.pointrule/1.0.0/update"};
  static constexpr PLServiceEndpoint kRuleDelete{"mzv.crm.pointrule/1.0.0/delete"};

  static MZCustomerSettingService& klass();

  static std::shared_ptr<platform::HttpTask> getTagRulesWithResult(Completion result);
  static std::shared_ptr<platform::HttpTask> getPointRulesWithResult(PLResultCompletion<Rules> result);
  // The answer is the reply's success flag; a reply without one is no success.
  static std::shared_ptr<platform::HttpTask> operateTagRuleWithOperateType(int type, const MZCustomerTagModel& tagModel,
                                                                           PLResultCompletion<bool> result);
  static std::shared_ptr<platform::HttpTask> operatePointRuleWithOperateType(int type, const MZCustomerIntegralModel& pointModel,
                                                                             PLResultCompletion<bool> result);

  // A reply that does not hold its list (missing, null, text, an object, a null `response`) or
  // whose rows do not all map is a failure, never an empty list. No tag has fewer than no
  // customers: a count below 0 reads as 0, and so does a condition (trades, amount, points)
  // below 0. A rule giving points below 0, or asking trades or an amount below 0, is no rule: it
  // is left out with a warning, and a list of which none is left fails.
  static platform::Result<Tags> tagsFromReply(const nlohmann::json& reply);
  static platform::Result<Rules> rulesFromReply(const nlohmann::json& reply);
  // The parameters of a change; none for a type other than 0, 1 and 2.
  static std::optional<nlohmann::json> tagParameters(int type, const MZCustomerTagModel& tag);
  static std::optional<nlohmann::json> ruleParameters(int type, const MZCustomerIntegralModel& rule);
};
