#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shop/MZReturnAddressModel.h"
#include "service/MZOauthEntryService.h"

class MZReturnAddressService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzv.shop.returnaddress/1.0.0/get"};
  static constexpr PLServiceEndpoint kSave{"mzv.shop.returnaddress/1.0.0/save"};
  using Task = std::shared_ptr<platform::HttpTask>;

  static MZReturnAddressService& klass();
  static Task getReturnAddressWithResultBlock(PLResultCompletion<MZReturnAddressModel> completion);
  // Success is the reply's "is_success"; a reply without it is no success.
  static Task saveReturnAddressWithReturnAddressModel(const MZReturnAddressModel& address,
                                                      PLResultCompletion<bool> completion);

  static platform::Result<MZReturnAddressModel> addressFromReply(const nlohmann::json& reply);
};
