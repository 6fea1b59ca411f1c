/*
 * Turns brochure calls into gateway requests and their replies into models. Each request method
 * builds its parameters and passes them, with an endpoint, a reply mapper and the caller's
 * completion, to call on the shared instance from klass. The mappers look under response and
 * report a reply they cannot map as an error, so a caller can tell failure from an empty list. The
 * models passed in are read while the request is built and need not outlive it.
 */
#include "brochures/MZBrochureService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZBrochureService& MZBrochureService::klass() {
  static MZBrochureService instance;
  return instance;
}

namespace {

// A reply without its list (missing, null, or a null `response`) is a failure like one whose list
// is no list: only an empty list says there are none.
template <class M>
platform::Result<std::vector<M>> listAt(const nlohmann::json& reply, const char* key, const char* what) {
  // For the key "brochures" this looks up response, then brochures inside it; the text in what is
  // added to an error to tell which list failed.
  auto mapped = platform::fromJsonArray<M>(PLServiceReply::at(reply, {"response", key}));
  if (!mapped) return platform::Error(mapped.error()).addContext(what);
  return mapped;
}

}  // namespace

platform::Result<MZBrochureService::Brochures> MZBrochureService::brochuresFromReply(const nlohmann::json& reply) {
  return listAt<MZBrochureModel>(reply, "brochures", "brochure list");
}

platform::Result<MZBrochureService::Templates> MZBrochureService::templatesFromReply(const nlohmann::json& reply) {
  return listAt<MZBrochureProductTemplateModel>(reply, "brochure_templates", "brochure templates");
}

platform::Result<MZBrochureModel> MZBrochureService::brochureFromReply(const nlohmann::json& reply) {
  // Add and update answer with one brochure under the singular key; the list reply uses the
  // plural.
  return PLServiceReply::model<MZBrochureModel>(PLServiceReply::at(reply, {"response", "brochure"}), "brochure");
}

std::string MZBrochureService::joinedGoodsIds(const std::vector<std::string>& ids) {
  std::string joined;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The space goes before each id but the first, so "12" and "7" give "12 7" with no space at
    // the end.
    if (i > 0) joined += ' ';
    joined += ids[i];
  }
  return joined;
}

nlohmann::json MZBrochureService::addParameters(const MZBrochureModel& b) {
  // The id is left out, since a brochure never saved has only 0; create_time, url and show_title
  // are not sent either.
  return {{"title", b.title},           {"third_title", b.third_title}, {"sub_title", b.sub_title},
          {"show_type", b.show_type},   {"background", b.background},   {"goods_ids", joinedGoodsIds(b.goods_ids)}};
}

nlohmann::json MZBrochureService::updateParameters(const MZBrochureModel& b) {
  // Starts from the add parameters, so a field added there goes out with updates too.
  auto parameters = addParameters(b);
  parameters["id"] = b.brochureID;
  return parameters;
}

std::shared_ptr<platform::HttpTask> MZBrochureService::getBrochureListWithPage(std::int64_t page,
                                                                              PLResultCompletion<Brochures> result) {
  // This list's page key is "page", unlike the other lists' "page_no".
  return klass().call<Brochures>(kList, {{"page", page}, {"page_size", kPageSize}}, brochuresFromReply,
                                 std::move(result));
}

std::shared_ptr<platform::HttpTask> MZBrochureService::getBrochureTemplatesWithResult(TemplatesResult result) {
  // Only the stored half is wrapped; the server half goes through as the caller gave it. Other
  // errors of the stored reply, such as one that does not map, still reach the caller as errors.
  auto answer = TemplatesResult::fromParts(
      [result](platform::Result<Templates> stored) {
        // Nothing stored is an empty list, not a failure.
        if (!stored && stored.error().code == PLServiceError::kNoStoredReply) stored = Templates{};
        result.stored(std::move(stored));
      },
      result.server());
  return klass().call<Templates>(kTemplates, nlohmann::json::object(), templatesFromReply, std::move(answer),
                                 PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}

std::shared_ptr<platform::HttpTask> MZBrochureService::addBrochureWithModel(const MZBrochureModel& brochure,
                                                                           PLResultCompletion<MZBrochureModel> result) {
  return klass().call<MZBrochureModel>(kAdd, addParameters(brochure), brochureFromReply, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZBrochureService::updateBrochureWithModel(
    const MZBrochureModel& brochure, PLResultCompletion<MZBrochureModel> result) {
  return klass().call<MZBrochureModel>(kUpdate, updateParameters(brochure), brochureFromReply, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZBrochureService::deleteBrochureWithModel(const MZBrochureModel& brochure,
                                                                              PLResultCompletion<bool> result) {
  // The result can be false, which is a value and not an error, so callers check both.
  return klass().call<bool>(kDelete, {{"id", brochure.brochureID}}, PLServiceReply::success, std::move(result));
}
