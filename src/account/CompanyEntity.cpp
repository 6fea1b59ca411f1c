#include "account/CompanyEntity.h"

#include "account/TeamEntity.h"
#include "platform/store/ManagedObjectContext.h"

const platform::StoreRecord<MZCompanyModel>& CompanyEntity::record() {
  // Shops go with their company: left unlinked they would stay in the store, never read again.
  static const auto record =
      platform::StoreRecord<MZCompanyModel>(kEntityName)
          .attribute("company_id", &MZCompanyModel::company_id)
          .attribute("is_admin", &MZCompanyModel::is_admin)
          .attribute("company_name", &MZCompanyModel::company_name)
          .attribute("company_address", &MZCompanyModel::company_address)
          .attribute("province", &MZCompanyModel::province)
          .attribute("city", &MZCompanyModel::city)
          .attribute("area", &MZCompanyModel::area)
          .attribute("address", &MZCompanyModel::address)
          .relationship({"teams", "TeamEntity", true, "company", platform::DeleteRule::Cascade});
  return record;
}

platform::Result<std::shared_ptr<MZCompanyModel>> CompanyEntity::toCompanyModel(const platform::ManagedObject& row) {
  MZ_TRY(auto company, record().fromRow(row));
  return std::make_shared<MZCompanyModel>(std::move(company));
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
