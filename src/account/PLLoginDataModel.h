/*
 * Holds the tokens and expiry value of a token reply and tells the JSON mapper how to fill them.
 * The three keys are registered as required, so a reply lacking one is not a valid model.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// The token endpoint's reply.
struct PLLoginDataModel {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_in = 0;

  static const platform::JsonModel<PLLoginDataModel>& jsonModel() {
    static const auto model = platform::JsonModel<PLLoginDataModel>("PLLoginDataModel")
                                  .required("access_token", &PLLoginDataModel::access_token)
                                  .required("refresh_token", &PLLoginDataModel::refresh_token)
                                  .required("expires_in", &PLLoginDataModel::expires_in);
    return model;
  }
};
