/*
 * Reads a shop's customer tags and point rules and sends their changes, with each operation
 * running as one call on the shared instance. A public operation passes an endpoint, a JSON
 * parameter object and a reply reader to `call`, which gives the typed result to the completion.
 * For a change, one type number selects both the endpoint and the parameters, and the request goes
 * out when both exist. The two list readers treat figures below 0 differently: a tag is repaired
 * and kept, while a rule is dropped.
 */
#include "customers/MZCustomerSettingService.h"

#include <algorithm>

#include "customers/MZLimitText.h"
#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

using nlohmann::json;

namespace {

// Returns the address of one of the passed endpoints, so they must outlive the pointer; the
// class's static constants do. Null marks an unknown type, which the operate methods turn into the
// argument error.
const PLServiceEndpoint* endpointFor(int type, const PLServiceEndpoint& add, const PLServiceEndpoint& update,
                                     const PLServiceEndpoint& remove) {
  switch (type) {
    case MZCustomerSettingService::kAdd:
      return &add;
    case MZCustomerSettingService::kUpdate:
      return &update;
    case MZCustomerSettingService::kDelete:
      return &remove;
  }
  return nullptr;
}

}  // namespace

MZCustomerSettingService& MZCustomerSettingService::klass() {
  static MZCustomerSettingService instance;
  return instance;
}

namespace {

// Whether an amount text reads below 0 (as the forms read it, to the cent).
bool belowZero(const std::string& amount) { return MZLimitText::twoDecimalText(amount).starts_with('-'); }

// Takes the list at `response.<key>`. On failure `what` is added to the error, so that it tells
// which list could not be read.
template <class Model>
platform::Result<std::vector<Model>> listOf(const json& reply, const char* key, const char* what) {
  auto rows = platform::fromJsonArray<Model>(PLServiceReply::at(reply, {"response", key}));
  if (!rows) return platform::Error(rows.error()).addContext(what);
  return rows;
}

}  // namespace

platform::Result<MZCustomerSettingService::Tags> MZCustomerSettingService::tagsFromReply(const json& reply) {
  MZ_TRY(auto tags, listOf<MZCustomerTagModel>(reply, "tags", "customer tags"));
  for (auto& tag : tags) {
    tag.user_count = std::max(tag.user_count, 0);
    // A condition below 0 is no condition: the editor shows it empty and a save sends 0.
    tag.trade_limit = std::max(tag.trade_limit, 0);
    tag.points_limit = std::max(tag.points_limit, 0);
    // The test works on the rounded amount: "-0.005" rounds to "-0.01" and is replaced, while
    // "-0.004" rounds to "0.00" and its text stays as it came.
    if (belowZero(tag.amount_limit)) tag.amount_limit = "0.00";
  }
  return tags;
}

platform::Result<MZCustomerSettingService::Rules> MZCustomerSettingService::rulesFromReply(const json& reply) {
  MZ_TRY(auto rules, listOf<MZCustomerIntegralModel>(reply, "rules", "point rules"));
  // Counted before the erase: afterwards an empty list no longer tells a shop without rules from
  // one whose rules were all dropped.
  const std::size_t sent = rules.size();
  std::erase_if(rules, [](const MZCustomerIntegralModel& rule) {
    // A rule's condition decides who earns its points: one below 0 cannot be shown or saved as
    // it came, so the rule is left out as one giving points below 0 is.
    std::string why;
    // The first figure below 0 settles it, so the warning names one reason even when several
    // apply: -1 points with a trade limit of -2 logs the points alone.
    if (rule.give_points < 0) {
      why = "it gives " + std::to_string(rule.give_points) + " points";
    } else if (rule.trade_limit < 0) {
      why = "its trade limit is " + std::to_string(rule.trade_limit);
    } else if (belowZero(rule.amount_limit)) {
      why = "its amount limit is " + rule.amount_limit;
    } else {
      return false;
    }
    platform::logWarning("point rule " + std::to_string(rule.integralId) + " left out: " + why);
    return true;
  });
  // With no rules sent, the empty list is a success; with two sent and both dropped, it is this
  // error.
  if (sent > 0 && rules.empty()) return PLServiceError::replyWithoutFields("point rules: every rule has a figure below 0");
  return rules;
}

std::optional<json> MZCustomerSettingService::tagParameters(int type, const MZCustomerTagModel& tag) {
  if (type == kDelete) return json{{"id", tag.tagId}};
  if (type != kAdd && type != kUpdate) return std::nullopt;
  json parameters = {{"name", tag.name},
                     {"trade_limit", tag.trade_limit},
                     {"amount_limit", tag.amount_limit},
                     {"points_limit", tag.points_limit}};
  // An add goes out without an id, whatever `tagId` holds; only an update has to name an existing
  // tag.
  if (type == kUpdate) parameters["id"] = tag.tagId;
  return parameters;
}

// Follows the same type rules as tagParameters, but the amount leaves as a JSON number instead of
// text: "12.50" is sent as 12 here and as "12.50" for a tag.
std::optional<json> MZCustomerSettingService::ruleParameters(int type, const MZCustomerIntegralModel& rule) {
  if (type == kDelete) return json{{"id", rule.integralId}};
  if (type != kAdd && type != kUpdate) return std::nullopt;
  // The platform reads a rule's amount in whole yuan: it travels as the whole-number part (the
  // form takes whole yuan only, so nothing typed is lost here).
  json parameters = {{"give_points", rule.give_points},
                     {"is_send_notice", rule.is_send_notice},
                     {"fans_follow", rule.fans_follow},
                     {"trade_limit", rule.trade_limit},
                     {"amount_limit", MZLimitText::leadingInt(rule.amount_limit)}};
  if (type == kUpdate) parameters["id"] = rule.integralId;
  return parameters;
}

std::shared_ptr<platform::HttpTask> MZCustomerSettingService::getTagRulesWithResult(Completion result) {
  return klass().call<Tags>(kTags, json::object(), tagsFromReply, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCustomerSettingService::getPointRulesWithResult(PLResultCompletion<Rules> result) {
  return klass().call<Rules>(kRules, json::object(), rulesFromReply, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCustomerSettingService::operateTagRuleWithOperateType(int type, const MZCustomerTagModel& tagModel,
                                                                                            PLResultCompletion<bool> result) {
  const auto* endpoint = endpointFor(type, kTagAdd, kTagUpdate, kTagDelete);
  auto parameters = tagParameters(type, tagModel);
  // Both lookups know the same three types, so they fail together; a type added to one must be
  // added to the other. The dereferences below rely on this check. On refusal the completion runs
  // before the method returns, and the caller gets a null task.
  if (!endpoint || !parameters) {
    result(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(*endpoint, *parameters, PLServiceReply::success, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCustomerSettingService::operatePointRuleWithOperateType(int type,
                                                                                              const MZCustomerIntegralModel& pointModel,
                                                                                              PLResultCompletion<bool> result) {
  const auto* endpoint = endpointFor(type, kRuleAdd, kRuleUpdate, kRuleDelete);
  auto parameters = ruleParameters(type, pointModel);
  if (!endpoint || !parameters) {
    result(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(*endpoint, *parameters, PLServiceReply::success, std::move(result));
}
