#pragma once

#include <vector>

#include "chat/MZUserModel.h"
#include "platform/foundation/JsonMapper.h"

// The customers of a search, by where they came from.
struct MZUserListModel {
  std::vector<MZUserModel> weixin_fans;
  std::vector<MZUserModel> pelora_fans;
  std::vector<MZUserModel> fenxiao_fans;
  std::vector<MZUserModel> team_fans;
  std::vector<MZUserModel> own_fans;

  static const platform::JsonModel<MZUserListModel>& jsonModel() {
    using M = MZUserListModel;
    static const auto model = platform::JsonModel<M>("MZUserListModel")
                                  .required("weixin_fans", &M::weixin_fans)
                                  .required("pelora_fans", &M::pelora_fans)
                                  .required("fenxiao_fans", &M::fenxiao_fans)
                                  .required("team_fans", &M::team_fans)
                                  .required("own_fans", &M::own_fans);
    return model;
  }
};
