/*
 * Maps cached shop rows to MZTeamModel and back to the store's description of the entity. One
 * record ties each column name to a model member, and both the entity description and toTeamModel
 * work from it.
 */
#include "account/TeamEntity.h"

const platform::StoreRecord<MZTeamModel>& TeamEntity::record() {
  // Built once, on first use. The company link names no MZTeamModel member, so a model read from a
  // row does not carry its company.
  static const auto record = platform::StoreRecord<MZTeamModel>(kEntityName)
                                 .attribute("mzv_id", &MZTeamModel::mzv_id)
                                 .attribute("mp_id", &MZTeamModel::mp_id)
                                 .attribute("is_lock", &MZTeamModel::is_lock)
                                 .attribute("team_name", &MZTeamModel::team_name)
                                 .attribute("weibo", &MZTeamModel::weibo)
                                 .attribute("weixin", &MZTeamModel::weixin)
                                 .attribute("logo", &MZTeamModel::logo)
                                 .attribute("flag", &MZTeamModel::flag)
                                 .attribute("level", &MZTeamModel::level)
                                 .attribute("support_purchase_right", &MZTeamModel::support_purchase_right)
                                 .relationship({"company", "CompanyEntity", false, "teams", platform::DeleteRule::Nullify});
  return record;
}

platform::Result<std::shared_ptr<MZTeamModel>> TeamEntity::toTeamModel(const platform::ManagedObject& row) {
  // A row the record cannot read ends here with its error, so a successful result always holds a
  // non-null model.
  MZ_TRY(auto team, record().fromRow(row));
  return std::make_shared<MZTeamModel>(std::move(team));
}
