/*
 * Compares the session's level with a required one and translates gateway codes and Chinese level
 * names into level types. Whatever is not recognised becomes the lowest level, 0.
 */
#include "account/MZPermissionList.h"
#include "account/MZShopRights.h"

#include "account/MZKeyChainController.h"

bool MZPermissionList::hasPermissionWithFunc(std::int64_t requiredType) {
  return MZShopRights::shared().level() >= requiredType;
}

std::int64_t MZPermissionList::fetchTypeWithIndex(std::int64_t gatewayCode) {
  switch (gatewayCode) {
    case 0:
      return 1;
    case 1:
      return 2;
    // Code 2 lands here, as does an unknown code, so the latter gets no admin level.
    default:
      return 0;
  }
}

std::string MZPermissionList::fetchNameWithIndex(std::int64_t gatewayCode) {
  switch (gatewayCode) {
    case 0:
      return "普通管理员";
    case 1:
      return "高级管理员";
    default:
      return "客服";
  }
}

std::int64_t MZPermissionList::fetchTypeWithName(const std::string& name) {
  if (name == "普通管理员") return 1;
  if (name == "高级管理员") return 2;
  return 0;
}
