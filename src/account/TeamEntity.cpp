#include "account/TeamEntity.h"

#include <cmath>

namespace {

std::int32_t integerOf(const platform::ManagedObject& row, const char* key) {
  const auto value = row.value(key);
  if (!platform::isNumber(value)) return 0;
  return static_cast<std::int32_t>(std::llround(platform::numberOf(value)));
}

std::string textOf(const platform::ManagedObject& row, const char* key) {
  const auto value = row.value(key);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::string();
}

}  // namespace

platform::EntityDescription TeamEntity::entityDescription() {
  using platform::AttributeType;
  return {kEntityName,
          {{"mzv_id", AttributeType::Integer32, true, false, {}},
           {"mp_id", AttributeType::Integer32, true, false, {}},
           {"is_lock", AttributeType::Integer32, true, false, {}},
           {"team_name", AttributeType::String, true, false, {}},
           {"weibo", AttributeType::String, true, false, {}},
           {"weixin", AttributeType::String, true, false, {}},
           {"logo", AttributeType::String, true, false, {}},
           {"flag", AttributeType::Integer32, true, false, {}},
           {"level", AttributeType::Integer32, true, false, {}},
           {"support_purchase_right", AttributeType::Integer32, true, false, {}}},
          {{"company", "CompanyEntity", false, "teams", platform::DeleteRule::Nullify}}};
}

std::shared_ptr<MZTeamModel> TeamEntity::toTeamModel(const platform::ManagedObject& row) {
  auto team = std::make_shared<MZTeamModel>();
  team->mzv_id = integerOf(row, "mzv_id");
  team->mp_id = integerOf(row, "mp_id");
  team->level = integerOf(row, "level");
  team->flag = integerOf(row, "flag");
  team->is_lock = integerOf(row, "is_lock");
  team->support_purchase_right = integerOf(row, "support_purchase_right");
  team->logo = textOf(row, "logo");
  team->weixin = textOf(row, "weixin");
  team->weibo = textOf(row, "weibo");
  team->team_name = textOf(row, "team_name");
  return team;
}
