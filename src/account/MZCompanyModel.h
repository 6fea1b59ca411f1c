/*
 * Maps one company record of a reply, with its address parts and nested shops, from JSON through a
 * table that ties each key to the field of the same name. The field list and the table have to
 * change together: a field left out of the table keeps its default.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/MZTeamModel.h"
#include "platform/foundation/JsonMapper.h"

// One company of the account and its shops, in reply order.
struct MZCompanyModel {
  std::int32_t company_id = 0;
  bool is_admin = false;
  std::string company_name;
  std::string company_address;
  std::string province;
  std::string city;
  std::string area;
  std::string address;
  std::vector<std::shared_ptr<MZTeamModel>> team;

  // The table is built on the first call and shared by later ones; two threads that call first at
  // once still get one table.
  static const platform::JsonModel<MZCompanyModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZCompanyModel>("MZCompanyModel")
                                  .required("company_id", &MZCompanyModel::company_id)
                                  .required("is_admin", &MZCompanyModel::is_admin)
                                  .required("company_name", &MZCompanyModel::company_name)
                                  .required("company_address", &MZCompanyModel::company_address)
                                  .required("province", &MZCompanyModel::province)
                                  .required("city", &MZCompanyModel::city)
                                  .required("area", &MZCompanyModel::area)
                                  .required("address", &MZCompanyModel::address)
                                  .required("team", &MZCompanyModel::team);
    return model;
  }
};
