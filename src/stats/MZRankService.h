#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"
#include "stats/MZRankReplies.h"

// What a ranking call answers: the list or model, or nothing, and whether it came from the reply
// cache. A cache-only read that finds nothing fresh is {nothing, true}: a miss, not a failure,
// which sends the caller to the server. Failures are the result's error.
template <class T>
struct MZRankAnswer {
  std::optional<T> value;
  bool isCache = false;
};

// The four ranking lists of the statistics gateway. `fromServer` false reads only a stored reply
// still fresh (no request, the completion runs before the call returns); true fetches and
// stores. A stored reply is fresh until the next full hour, as the statistics service's.
class MZRankService : public MZOauthEntryService {
 public:
  using Task = std::shared_ptr<platform::HttpTask>;
  using Row = MZRankReplies::Row;

  static constexpr PLServiceEndpoint kPage{"mzv.dashboard.flow/1.0.0/page"};
  static constexpr PLServiceEndpoint kRegion{"mzv.dashboard.flow/1.0.0/region"};
  static constexpr PLServiceEndpoint kGoods{"mzv.dashboard.flow/1.0.0/goods"};
  static constexpr PLServiceEndpoint kDaily{"mzv.dashboard.flow/1.0.0/get"};
  static constexpr std::int64_t kDailyPageSize = 20;

  static MZRankService& klass();
  double cacheExpirationTime(const PLTorvaneCache& record) const override;

  // The three interval calls refuse an empty interval at once ("参数错误") and send nothing.
  static Task getPageBrowseRankFromServer(bool fromServer, const std::string& interval,
                                          PLResultCompletion<MZRankAnswer<std::string>> result);
  static Task getRegionRankFromServer(bool fromServer, const std::string& interval,
                                      PLResultCompletion<MZRankAnswer<std::string>> result);
  // From the cache only a reply with all three texts counts; from the server whatever came.
  static Task getProductRankFromServer(bool fromServer, const std::string& interval,
                                       PLResultCompletion<MZRankAnswer<MZProductRankModel>> result);
  // `page` is sent as it is, from 1, with `page_size` 20.
  static Task getEveryDayFlowRankFromServer(bool fromServer, std::int64_t page,
                                            PLResultCompletion<MZRankAnswer<std::vector<Row>>> result);

};

// How the ranking screens read a row's numbers: numbers as they are, numeric texts by their
// leading decimal number, anything else 0.
namespace MZRankValue {
double doubleValue(const nlohmann::json& row, const std::string& key);
long integerValue(const nlohmann::json& row, const std::string& key);
std::string text(const nlohmann::json& row, const std::string& key);
// Sorts larger first by the key, compared as doubles.
void sortDescending(std::vector<nlohmann::json>& rows, const std::string& key);
double maximum(const std::vector<nlohmann::json>& rows, const std::string& key);
}  // namespace MZRankValue
