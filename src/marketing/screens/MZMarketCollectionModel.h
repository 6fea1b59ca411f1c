#pragma once

#include <vector>

#include "platform/foundation/JsonMapper.h"
#include "service/MZServerCustomPageModel.h"

// The marketing tools the platform lists for the shop, in its order. Rows that do not map are
// left out, so one broken row never empties the tab.
struct MZMarketCollectionModel {
  std::vector<MZServerCustomPageModel> marketingtools;

  static const platform::JsonModel<MZMarketCollectionModel>& jsonModel() {
    using M = MZMarketCollectionModel;
    static const auto model =
        platform::JsonModel<M>("MZMarketCollectionModel").required("marketingtools", &M::marketingtools);
    return model;
  }
};
