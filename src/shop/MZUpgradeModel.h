/*
 * Maps the server's version answer onto a plain struct. Each of the seven fields is registered
 * under a JSON key equal to its own name, so renaming a key on one side breaks the match.
 */
#pragma once

#include <string>

#include "platform/foundation/JsonMapper.h"

// The server's word on the running version.
struct MZUpgradeModel {
  // The defaults describe a valid version that needs no upgrade.
  bool is_valid = true;
  bool need_upgrade = false;
  std::string title;
  std::string content;  // lines separated by ";"
  std::string file_size;
  std::string version;
  std::string download;

  static const platform::JsonModel<MZUpgradeModel>& jsonModel() {
    // Built on the first call and shared by later ones; a new field also needs its line in this
    // chain.
    static const auto model = platform::JsonModel<MZUpgradeModel>("MZUpgradeModel")
                                  .required("is_valid", &MZUpgradeModel::is_valid)
                                  .required("need_upgrade", &MZUpgradeModel::need_upgrade)
                                  .required("title", &MZUpgradeModel::title)
                                  .required("content", &MZUpgradeModel::content)
                                  .required("file_size", &MZUpgradeModel::file_size)
                                  .required("version", &MZUpgradeModel::version)
                                  .required("download", &MZUpgradeModel::download);
    return model;
  }
};
