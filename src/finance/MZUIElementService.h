#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// Server-driven elements of the screens: the revenue hub's bottom bar.
class MZUIElementService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kRevenueBottom{"xsm.activity.fund.bottom/1.0.0/get"};

  struct Element {
    bool is_show = false;
    std::string title;
    std::string url;
  };

  static MZUIElementService& klass();

  // An empty `response` is a hidden element without an error; a shown one needs its title and url.
  static std::shared_ptr<platform::HttpTask> getRevenueBottomElementWithResult(PLResultCompletion<Element> result);
  static platform::Result<Element> elementFromReply(const nlohmann::json& reply);
};
