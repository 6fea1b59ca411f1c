#include "account/CompanyEntity.h"

#include <cmath>

#include "account/TeamEntity.h"
#include "platform/store/ManagedObjectContext.h"

platform::EntityDescription CompanyEntity::entityDescription() {
  using platform::AttributeType;
  // Shops go with their company: left unlinked they would stay in the store, never read again.
  return {kEntityName,
          {{"company_id", AttributeType::Integer32, true, false, {}},
           {"is_admin", AttributeType::Boolean, true, false, {}},
           {"company_name", AttributeType::String, true, false, {}},
           {"company_address", AttributeType::String, true, false, {}},
           {"province", AttributeType::String, true, false, {}},
           {"city", AttributeType::String, true, false, {}},
           {"area", AttributeType::String, true, false, {}},
           {"address", AttributeType::String, true, false, {}}},
          {{"teams", "TeamEntity", true, "company", platform::DeleteRule::Cascade}}};
}

std::shared_ptr<MZCompanyModel> CompanyEntity::toCompanyModel(const platform::ManagedObject& row) {
  auto company = std::make_shared<MZCompanyModel>();
  const auto id = row.value("company_id");
  company->company_id = platform::isNumber(id) ? static_cast<std::int32_t>(std::llround(platform::numberOf(id))) : 0;
  const auto admin = row.value("is_admin");
  company->is_admin = platform::isNumber(admin) && platform::numberOf(admin) != 0;
  auto text = [&](const char* key) {
    const auto value = row.value(key);
    const auto* s = std::get_if<std::string>(&value);
    return s ? *s : std::string();
  };
  company->province = text("province");
  company->company_address = text("company_address");
  company->company_name = text("company_name");
  company->city = text("city");
  company->address = text("address");
  company->area = text("area");
  return company;
}

platform::Result<void> CompanyEntity::addTeamsWithArray(const std::shared_ptr<platform::ManagedObject>& row,
                                                        const std::vector<nlohmann::json>& teams) {
  if (!row) return platform::success();
  auto context = row->managedObjectContext();
  if (!context) return platform::success();
  auto old = context->relatedObjects(row, "teams");
  if (!old) return platform::Error(old.error()).addContext("CompanyEntity teams");
  // The replaced shops are deleted rather than unlinked, so the store does not fill up with them.
  for (const auto& team : *old) context->deleteObject(team);
  for (const auto& dictionary : teams) {
    MZ_TRY(auto values, platform::storeDictionaryFromJson(dictionary));
    MZ_TRY(auto team, context->insertNewObject(TeamEntity::kEntityName));
    if (auto set = team->setValues(values); !set) return platform::Error(set.error()).addContext("save TeamEntity");
    if (auto linked = team->setRelated("company", row); !linked)
      return platform::Error(linked.error()).addContext("save TeamEntity");
  }
  if (auto saved = context->save(); !saved) return platform::Error(saved.error()).addContext("save TeamEntity");
  return platform::success();
}
