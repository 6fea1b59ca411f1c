#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/MZOauthEntryService.h"
#include "shop/MZReturnAddressModel.h"

class MZReturnAddressService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzv.shop.returnaddress/1.0.0/get"};
  static constexpr PLServiceEndpoint kSave{"mzv.shop.returnaddress/1.0.0/save"};
  // A reply whose address does not map: an error, so a screen keeps what it shows.
  static constexpr std::int64_t kMappingError = -100004;
  using Task = std::shared_ptr<platform::HttpTask>;
  using Text = std::optional<std::string>;

  static MZReturnAddressService& klass();
  static Task getReturnAddressWithResultBlock(PLResultCompletion<MZReturnAddressModel> completion);
  // Success is the reply's "is_success"; a reply without it is no success.
  static Task saveReturnAddressWithReturnAddressModel(const MZReturnAddressModel& address,
                                                      PLResultCompletion<bool> completion);
  // Every text but phone1 is required (a missing one is the argument error, answered at once and
  // nothing sent); a missing phone1 is sent empty.
  static Task saveReturnAddressWithPhone2(const Text& phone2, const Text& phone1, const Text& noticeMobile,
                                          const Text& countyId, const Text& name, const Text& area, const Text& address,
                                          PLResultCompletion<bool> completion);

  static platform::Result<MZReturnAddressModel> addressFromReply(const nlohmann::json& reply);
};
