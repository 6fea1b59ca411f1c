#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// The company address a re-application confirms; filled field by field by its screen.
struct CompanyModel {
  std::string company_name;
  std::string province;
  std::string city;
  std::string area;
  std::string address;
  bool isAdmin = false;
  std::string blockId;
  std::int32_t company_id = 0;
};

// The signed-in account's company as the certification methods read it.
struct MZCompanyInfoModel {
  std::int32_t company_id = 0;
  std::int32_t status = 0;
  std::string company_name;
  std::string company_address;
  std::string province;
  std::string city;
  std::string area;
  std::string address;
  std::string county_id;

  static const platform::JsonModel<MZCompanyInfoModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZCompanyInfoModel>("MZCompanyInfoModel")
                                  .required("company_id", &MZCompanyInfoModel::company_id)
                                  .required("status", &MZCompanyInfoModel::status)
                                  .required("company_name", &MZCompanyInfoModel::company_name)
                                  .required("company_address", &MZCompanyInfoModel::company_address)
                                  .required("province", &MZCompanyInfoModel::province)
                                  .required("city", &MZCompanyInfoModel::city)
                                  .required("area", &MZCompanyInfoModel::area)
                                  .required("address", &MZCompanyInfoModel::address)
                                  .required("county_id", &MZCompanyInfoModel::county_id);
    return model;
  }
};
