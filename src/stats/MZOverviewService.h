#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"
#include "stats/MZOverviewModel.h"

// The overview tab's two calls. Each hands on the stored reply at once, whatever its age (from the
// cache, never with an error), and then the server's answer, which it stores: on a first visit the
// result runs twice, first with nothing.
class MZOverviewService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kDashboard{"xsm.shop.dashboard/1.0.0/get"};
  static constexpr PLServiceEndpoint kNotice{"xsm.activity.emergency/1.0.0/get"};
  static constexpr const char* kDashboardFields =
      "wait_delivery,seven_order,today_uv,yesterday_add_guest,wait_feedback,month_income,homepage_ads";

  template <class T>
  struct Answer {
    T value;
    bool fromCache = false;
    std::optional<platform::Error> error;
  };
  // Nothing when nothing was stored or the reply does not map.
  using DashboardAnswer = Answer<std::optional<MZOverviewModel>>;
  // The reply's `response` as it came (null when nothing is stored); an empty object after a failure.
  using NoticeAnswer = Answer<nlohmann::json>;

  static MZOverviewService& klass();

  static std::shared_ptr<platform::HttpTask> getOverviewDataWithResult(std::function<void(DashboardAnswer)> result);
  static std::shared_ptr<platform::HttpTask> getOverviewNoticeWithResult(std::function<void(NoticeAnswer)> result);

  static platform::Result<MZOverviewModel> dashboardFromReply(const nlohmann::json& reply);
  static platform::Result<nlohmann::json> noticeFromReply(const nlohmann::json& reply);
};
