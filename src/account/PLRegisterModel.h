#pragma once

#include <string>

#include "platform/foundation/JsonMapper.h"

// A new account as the registration call answers it.
struct PLRegisterModel {
  std::string admin_id;

  static const platform::JsonModel<PLRegisterModel>& jsonModel() {
    static const auto model =
        platform::JsonModel<PLRegisterModel>("PLRegisterModel").required("admin_id", &PLRegisterModel::admin_id);
    return model;
  }
};
