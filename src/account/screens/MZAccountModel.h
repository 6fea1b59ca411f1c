#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// The merchant's account record on the gateway. Every key is required in a reply; in an update the
// fields left empty are not sent, so a caller sets only what changes.
struct MZAccountModel {
  std::optional<std::string> account;
  std::optional<std::string> admin_id;
  std::optional<std::string> avatar;
  std::optional<std::int64_t> gender;
  std::optional<std::string> mobile;
  std::optional<std::string> nick_name;
  std::optional<std::string> qq;
  std::optional<std::string> weixin_id;
  std::optional<std::string> words;

  static const platform::JsonModel<MZAccountModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZAccountModel>("MZAccountModel")
                                  .required("account", &MZAccountModel::account)
                                  .required("admin_id", &MZAccountModel::admin_id)
                                  .required("avatar", &MZAccountModel::avatar)
                                  .required("gender", &MZAccountModel::gender)
                                  .required("mobile", &MZAccountModel::mobile)
                                  .required("nick_name", &MZAccountModel::nick_name)
                                  .required("qq", &MZAccountModel::qq)
                                  .required("weixin_id", &MZAccountModel::weixin_id)
                                  .required("words", &MZAccountModel::words);
    return model;
  }
};
