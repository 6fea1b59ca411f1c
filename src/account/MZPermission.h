/*
 * Carries the shop's feature flags from a reply, each JSON key tied to the field of the same name.
 * The fields start out false, so a default-built object shows the features as off until a reply is
 * mapped.
 */
#pragma once

#include "platform/foundation/JsonMapper.h"

// The shop's feature flags.
struct MZPermission {
  bool wish_permission = false;
  bool membercard_permission = false;
  bool tag_permission = false;
  bool point_permission = false;
  bool is_promocard_weixin_cansync = false;
  bool is_support_sellingcard = false;

  static const platform::JsonModel<MZPermission>& jsonModel() {
    // Built once, on the first call; a new flag needs its field and its line here.
    static const auto model = platform::JsonModel<MZPermission>("MZPermission")
                                  .required("wish_permission", &MZPermission::wish_permission)
                                  .required("membercard_permission", &MZPermission::membercard_permission)
                                  .required("tag_permission", &MZPermission::tag_permission)
                                  .required("point_permission", &MZPermission::point_permission)
                                  .required("is_promocard_weixin_cansync", &MZPermission::is_promocard_weixin_cansync)
                                  .required("is_support_sellingcard", &MZPermission::is_support_sellingcard);
    return model;
  }
};
