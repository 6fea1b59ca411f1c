/*
 * Sends the two requests behind the More tab through one shared service object. Each call pairs an
 * endpoint with its parameters and with the parser that turns the JSON reply into the typed result
 * handed to the completion.
 */
#include "shell/more/MZMoreService.h"

#include "platform/foundation/Bundle.h"

MZMoreService& MZMoreService::klass() {
  static MZMoreService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZMoreService::getExhibitionModelWithBlock(PLResultCompletion<MZExhibitions> completion) {
  return klass().call<MZExhibitions>(kExhibitions, nlohmann::json::object(), exhibitionsFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZMoreService::getMoreMenuModelWithBlock(PLResultCompletion<MZMoreMenu> completion) {
  return klass().call<MZMoreMenu>(kMoreMenu, {{"version", platform::Bundle::main().shortVersion}, {"type", "ios"}},
                                  menuFromReply, std::move(completion));
}
