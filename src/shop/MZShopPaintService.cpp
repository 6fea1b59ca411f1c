/*
 * Sends the shop decoration requests and passes the answers to the caller's completion. Calls that
 * can be refused check their input first, then the network indicator goes on, the shared instance
 * sends the request, and a wrapper around the completion turns the indicator off before the caller
 * hears the result. The two list calls go through one helper that can answer twice, from the store
 * and from the network; the others answer once.
 */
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
  // The indicator goes off before `then` runs, so a completion that starts another request can
  // turn it on again without this step clearing it afterwards.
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
      PLCachedCompletionStep<T>(std::move(block), what,
                                [](platform::Result<T> answer, PLReplyOrigin origin, const PLCachedCompletion<T>& next) {
                                  // Nothing stored yet is no answer; the network's follows.
                                  if (origin == PLReplyOrigin::Stored && !answer) return;
                                  networkIndicator(false);
                                  next(std::move(answer), origin);
                                }),
      MZShopPaintService::kListPolicy);
}

}  // namespace

MZShopPaintService& MZShopPaintService::klass() {
  static MZShopPaintService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::getTemplateListIsNewShop(bool isNewShop,
                                                                               ListBlock<MZDecorList> block) {
  // The flag picks endpoint and reader together, since each reader looks for its own key in the
  // reply; both give an `MZDecorList`.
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
  // This check must stay ahead of `networkIndicator(true)`: a refusal never reaches the wrapped
  // completion, so nothing here would turn the indicator off. The completion runs before this
  // method returns, and the returned task is null.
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
  // A record of the wrong kind, such as a template with `isNewShop` true, gives no parameters and
  // ends in the refusal below, before the indicator is on.
  auto parameters = choiceParameters(isNewShop, record);
  if (!parameters) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  networkIndicator(true);
  // `isNewShop` must be the same value that built the parameters, because it also selects the
  // endpoint they go to.
  return klass().call<bool>(isNewShop ? kChooseSolution : kChooseTemplate, *parameters, PLServiceReply::success,
                            hidingIndicator(std::move(completion), isNewShop ? "solution choice" : "template choice"));
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::getShopSolutionStateWithResult(
    PLResultCompletion<bool> completion) {
  networkIndicator(true);
  return klass().call<bool>(kState, nlohmann::json::object(), isInitFromReply,
                            hidingIndicator(std::move(completion), "shop set-up state"));
}
