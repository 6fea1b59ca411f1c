#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "brochures/MZBrochureModel.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The brochures' one road to the gateway: the list, the goods templates, add, update, delete.
// Arguments are not checked; results arrive on the main loop.
class MZBrochureService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kList{"mzv.ump.brochures/1.0.0/get"};
  static constexpr PLServiceEndpoint kTemplates{"mzv.ump.brochure.templates/1.0.0/get"};
  static constexpr PLServiceEndpoint kAdd{"mzv.ump.brochure/1.0.0/add"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.ump.brochure/1.0.0/update"};
  static constexpr PLServiceEndpoint kDelete{"mzv.ump.brochure/1.0.0/delete"};
  static constexpr std::int64_t kPageSize = 20;

  using Brochures = std::vector<MZBrochureModel>;
  using Templates = std::vector<MZBrochureProductTemplateModel>;
  // The templates answer twice: the stored reply at once (an empty list when none is stored), then
  // the server's.
  using TemplatesResult = PLCachedCompletion<Templates>;

  static MZBrochureService& klass();

  static std::shared_ptr<platform::HttpTask> getBrochureListWithPage(std::int64_t page,
                                                                     PLResultCompletion<Brochures> result);
  static std::shared_ptr<platform::HttpTask> getBrochureTemplatesWithResult(TemplatesResult result);
  static std::shared_ptr<platform::HttpTask> addBrochureWithModel(const MZBrochureModel& brochure,
                                                                  PLResultCompletion<MZBrochureModel> result);
  static std::shared_ptr<platform::HttpTask> updateBrochureWithModel(const MZBrochureModel& brochure,
                                                                     PLResultCompletion<MZBrochureModel> result);
  static std::shared_ptr<platform::HttpTask> deleteBrochureWithModel(const MZBrochureModel& brochure,
                                                                     PLResultCompletion<bool> result);

  // The goods ids joined by single spaces, "" for none.
  static std::string joinedGoodsIds(const std::vector<std::string>& ids);
  static nlohmann::json addParameters(const MZBrochureModel& brochure);
  static nlohmann::json updateParameters(const MZBrochureModel& brochure);

  // Reply mappers. A reply without its list fails, as does one whose list holds a brochure that
  // does not map.
  static platform::Result<Brochures> brochuresFromReply(const nlohmann::json& reply);
  static platform::Result<Templates> templatesFromReply(const nlohmann::json& reply);
  static platform::Result<MZBrochureModel> brochureFromReply(const nlohmann::json& reply);
};
