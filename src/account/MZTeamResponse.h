/*
 * Maps the shop list reply to a total, an optional message and the shared company objects, with
 * one mapping object built on first use and reused. Only msg may be absent, so it is an optional
 * rather than an empty text.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MZCompanyModel.h"
#include "platform/foundation/JsonMapper.h"

// The shop list reply: the account's companies, each with its shops.
struct MZTeamResponse {
  std::int32_t total = 0;
  std::optional<std::string> msg;
  std::vector<std::shared_ptr<MZCompanyModel>> list;

  static const platform::JsonModel<MZTeamResponse>& jsonModel() {
    static const auto model = platform::JsonModel<MZTeamResponse>("MZTeamResponse")
                                  .required("total", &MZTeamResponse::total)
                                  .optional("msg", &MZTeamResponse::msg)
                                  .required("list", &MZTeamResponse::list);
    return model;
  }
};
