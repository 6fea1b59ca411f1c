#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "marketing/MZVoucherOptionModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The option lists the voucher editor's pickers offer.
class MZUmpOptionService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kSelections{"mzv.ump.promocard.selections/1.0.0/get"};

  static MZUmpOptionService& klass();
  // A `response` that is not an object answers nothing, without an error.
  static std::shared_ptr<platform::HttpTask> getOptionWithBlock(
      PLResultCompletion<std::shared_ptr<MZVoucherOptionModel>> block);
  static platform::Result<std::shared_ptr<MZVoucherOptionModel>> optionsFromReply(const nlohmann::json& reply);
};
