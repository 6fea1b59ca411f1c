#include "customers/MZCustomerSettingService.h"

#include "customers/MZLimitText.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

using nlohmann::json;

namespace {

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

// Rows that do not all map are no list, and no error either: the screens keep what they show.
template <class Model>
std::optional<std::vector<Model>> listOf(const json& reply, const char* key) {
  auto rows = platform::fromJsonArray<Model>(PLServiceReply::at(reply, {"response", key}));
  if (!rows) return std::nullopt;
  return std::move(rows).value();
}

}  // namespace

platform::Result<MZCustomerSettingService::TagList> MZCustomerSettingService::tagsFromReply(const json& reply) {
  return listOf<MZCustomerTagModel>(reply, "tags");
}

platform::Result<MZCustomerSettingService::RuleList> MZCustomerSettingService::rulesFromReply(const json& reply) {
  return listOf<MZCustomerIntegralModel>(reply, "rules");
}

std::optional<json> MZCustomerSettingService::tagParameters(int type, const MZCustomerTagModel& tag) {
  if (type == kDelete) return json{{"id", tag.tagId}};
  if (type != kAdd && type != kUpdate) return std::nullopt;
  json parameters = {{"name", tag.name},
                     {"trade_limit", tag.trade_limit},
                     {"amount_limit", tag.amount_limit},
                     {"points_limit", tag.points_limit}};
  if (type == kUpdate) parameters["id"] = tag.tagId;
  return parameters;
}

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
  return klass().call<TagList>(kTags, json::object(), tagsFromReply, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCustomerSettingService::getPointRulesWithResult(PLResultCompletion<RuleList> result) {
  return klass().call<RuleList>(kRules, json::object(), rulesFromReply, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCustomerSettingService::operateTagRuleWithOperateType(int type, const MZCustomerTagModel& tagModel,
                                                                                            PLResultCompletion<bool> result) {
  const auto* endpoint = endpointFor(type, kTagAdd, kTagUpdate, kTagDelete);
  auto parameters = tagParameters(type, tagModel);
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
