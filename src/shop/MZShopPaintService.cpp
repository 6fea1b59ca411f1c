#include "shop/MZShopPaintService.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

void networkIndicator(bool visible) { platform::Application::shared().setNetworkActivityIndicatorVisible(visible); }

// The completion of a call that hides the indicator before the caller hears of it.
template <class T>
PLResultCompletion<T> hidingIndicator(PLResultCompletion<T> next, const char* what) {
  return PLCompletionStep<T>(std::move(next), what, [](platform::Result<T> answer, const PLResultCompletion<T>& then) {
    networkIndicator(false);
    then(std::move(answer));
  });
}

// A list call: the stored reply (when there is one) and the network's reach the block, each hiding
// the indicator.
template <class T>
std::shared_ptr<platform::HttpTask> listCall(const PLServiceEndpoint& endpoint, const nlohmann::json& parameters,
                                             PLReplyMapper<T> mapper, MZShopPaintService::ListBlock<T> block,
                                             const char* what) {
  networkIndicator(true);
  return MZShopPaintService::klass().call<T>(
      endpoint, parameters, std::move(mapper),
      {[block](platform::Result<T> answer) {
         networkIndicator(false);
         block(std::move(answer), false);
       },
       what},
      MZShopPaintService::kListPolicy, [block](platform::Result<T> stored) {
        // Nothing stored yet is no answer; the network's follows.
        if (!stored) return;
        networkIndicator(false);
        block(std::move(stored), true);
      });
}

}  // namespace

const platform::JsonModel<MZTemplateModel>& MZTemplateModel::jsonModel() {
  using M = MZTemplateModel;
  static const auto model = platform::JsonModel<M>("MZTemplateModel")
                                .required("id", &M::tid)
                                .required("type", &M::type)
                                .required("name", &M::name)
                                .required("is_homepage", &M::is_homepage)
                                .required("img_url", &M::img_url)
                                .required("example_url", &M::example_url)
                                .required("head_img_url", &M::head_img_url);
  return model;
}

const platform::JsonModel<MZSolutionModel>& MZSolutionModel::jsonModel() {
  using M = MZSolutionModel;
  static const auto model = platform::JsonModel<M>("MZSolutionModel")
                                .required("type_id", &M::type_id)
                                .required("name", &M::name)
                                .required("is_default", &M::is_default)
                                .required("img_url", &M::img_url)
                                .required("example_url", &M::example_url);
  return model;
}

MZShopPaintService& MZShopPaintService::klass() {
  static MZShopPaintService instance;
  return instance;
}

platform::Result<MZDecorList> MZShopPaintService::solutionsFromReply(const nlohmann::json& reply) {
  MZDecorList list;
  const nlohmann::json& solutions = PLServiceReply::at(reply, {"response", "solutions"});
  if (solutions.is_null()) return list;
  auto mapped = platform::fromJsonArray<MZSolutionModel>(solutions);
  if (!mapped) {
    platform::logError("solutions: the list is left empty: " + mapped.error().describe());
    return list;
  }
  list.solutions = std::move(mapped).value();
  return list;
}

platform::Result<MZDecorList> MZShopPaintService::templatesFromReply(const nlohmann::json& reply) {
  MZDecorList list;
  const nlohmann::json& templates = PLServiceReply::at(reply, {"response", "templates"});
  if (templates.is_array()) {
    for (const auto& object : templates) {
      auto mapped = platform::fromJson<MZTemplateModel>(object);
      if (!mapped) {
        platform::logError("templates: one left out: " + mapped.error().describe());
        continue;
      }
      if (mapped->type < 0) continue;
      list.templates.push_back(std::move(mapped).value());
    }
  }
  const auto current = PLServiceError::integerValue(PLServiceReply::at(reply, {"response", "cur_type"}));
  list.isPCCreated = current && *current < 0;
  return list;
}

platform::Result<std::vector<std::string>> MZShopPaintService::imagesFromReply(const nlohmann::json& reply) {
  std::vector<std::string> urls;
  const nlohmann::json& images = PLServiceReply::at(reply, {"response", "images"});
  if (!images.is_array()) return urls;
  for (const auto& image : images) {
    if (image.is_string()) urls.push_back(image.get<std::string>());
  }
  return urls;
}

platform::Result<bool> MZShopPaintService::isInitFromReply(const nlohmann::json& reply) {
  const nlohmann::json& flag = PLServiceReply::at(reply, {"response", "is_init"});
  if (flag.is_boolean()) return flag.get<bool>();
  return PLServiceError::integerValue(flag).value_or(0) != 0;
}

std::optional<nlohmann::json> MZShopPaintService::choiceParameters(bool isNewShop, const MZDecorChoice& record) {
  if (isNewShop) {
    if (const auto* solution = std::get_if<MZSolutionModel>(&record)) return nlohmann::json{{"type_id", solution->type_id}};
    return std::nullopt;
  }
  if (const auto* chosen = std::get_if<MZTemplateModel>(&record))
    return nlohmann::json{{"id", chosen->tid}, {"type", chosen->type}, {"head_img", chosen->head_img_url}};
  return std::nullopt;
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::getTemplateListIsNewShop(bool isNewShop,
                                                                               ListBlock<MZDecorList> block) {
  if (isNewShop) return listCall<MZDecorList>(kSolutions, nlohmann::json::object(), solutionsFromReply, std::move(block), "solutions");
  return listCall<MZDecorList>(kTemplates, nlohmann::json::object(), templatesFromReply, std::move(block), "templates");
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::getShopBgListIfWideSize(bool wide,
                                                                              ListBlock<std::vector<std::string>> block) {
  return listCall<std::vector<std::string>>(kImages, {{"size", wide ? kWideSize : kNarrowSize}}, imagesFromReply,
                                            std::move(block), "header backgrounds");
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::uploadShopBgWithImgUrl(const std::string& url,
                                                                             std::int64_t templateId, std::int64_t type,
                                                                             PLResultCompletion<bool> completion) {
  if (url.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  networkIndicator(true);
  return klass().call<bool>(kUpdate, {{"head_img", url}, {"id", templateId}, {"type", type}}, PLServiceReply::success,
                            hidingIndicator(std::move(completion), "header update"));
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::chooseSolutionIsNewShop(bool isNewShop,
                                                                              const MZDecorChoice& record,
                                                                              PLResultCompletion<bool> completion) {
  auto parameters = choiceParameters(isNewShop, record);
  if (!parameters) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  networkIndicator(true);
  return klass().call<bool>(isNewShop ? kChooseSolution : kChooseTemplate, *parameters, PLServiceReply::success,
                            hidingIndicator(std::move(completion), isNewShop ? "solution choice" : "template choice"));
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::getShopSolutionStateWithResult(
    PLResultCompletion<bool> completion) {
  networkIndicator(true);
  return klass().call<bool>(kState, nlohmann::json::object(), isInitFromReply,
                            hidingIndicator(std::move(completion), "shop set-up state"));
}
