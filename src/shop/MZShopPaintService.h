#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/JsonMapper.h"
#include "service/MZOauthEntryService.h"

// One template of the current shop. Every field is required: a listed template always has a
// header address to send back when it is chosen.
struct MZTemplateModel {
  std::int64_t tid = 0;
  std::int64_t type = 0;
  std::string name;
  bool is_homepage = false;
  std::string img_url;
  std::string example_url;
  std::string head_img_url;
  static const platform::JsonModel<MZTemplateModel>& jsonModel();
};

// One solution offered to a new shop; every field is required.
struct MZSolutionModel {
  std::int64_t type_id = 0;
  std::string name;
  bool is_default = false;
  std::string img_url;
  std::string example_url;
  static const platform::JsonModel<MZSolutionModel>& jsonModel();
};

// A list of the chooser: solutions for a new shop, templates for an existing one.
struct MZDecorList {
  std::vector<MZSolutionModel> solutions;
  std::vector<MZTemplateModel> templates;
  // The shop's home page was set up on the platform's web site and is none of the templates.
  bool isPCCreated = false;
};

// What a choice sends: a solution for a new shop, a template for an existing one, or nothing.
using MZDecorChoice = std::variant<std::monostate, MZSolutionModel, MZTemplateModel>;

// The shop's decoration on the gateway: solutions, templates, header backgrounds, the choices, the
// header update and whether a solution has been set up. Stateless; the status bar's network
// indicator is a single flag, on while any operation runs and off whenever one completes.
class MZShopPaintService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kSolutions{"mzv.shop.solution/1.0.0/get"};
  static constexpr PLServiceEndpoint kTemplates{"mzv.shop.template/1.0.0/get"};
  static constexpr PLServiceEndpoint kImages{"mzv.shop.template/1.0.0/images"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.shop.template/1.0.0/update"};
  static constexpr PLServiceEndpoint kChooseSolution{"mzv.shop.solution/1.0.0/choose"};
  static constexpr PLServiceEndpoint kChooseTemplate{"mzv.shop.template/1.0.0/choose"};
  static constexpr PLServiceEndpoint kState{"mzv.shop.solution/1.0.0/state"};
  // The lists hand over a stored reply at once, whatever its age, then the network's, stored.
  static constexpr PLTorvaneCachePolicy kListPolicy = PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply;
  static constexpr const char* kWideSize = "16x9";
  static constexpr const char* kNarrowSize = "16x5";

  // A stored reply first when one exists and maps, then the network's.
  template <class T>
  using ListBlock = PLCachedCompletion<T>;

  static MZShopPaintService& klass();

  static std::shared_ptr<platform::HttpTask> getTemplateListIsNewShop(bool isNewShop, ListBlock<MZDecorList> block);
  static std::shared_ptr<platform::HttpTask> getShopBgListIfWideSize(bool wide, ListBlock<std::vector<std::string>> block);
  // An empty header address is refused at once and sends nothing.
  static std::shared_ptr<platform::HttpTask> uploadShopBgWithImgUrl(const std::string& url, std::int64_t templateId,
                                                                    std::int64_t type, PLResultCompletion<bool> completion);
  // A new shop chooses a solution, an existing one a template; a missing record (or the other kind)
  // is refused at once and sends nothing.
  static std::shared_ptr<platform::HttpTask> chooseSolutionIsNewShop(bool isNewShop, const MZDecorChoice& record,
                                                                     PLResultCompletion<bool> completion);
  // The answer is whether the shop currently chosen on the server is set up.
  static std::shared_ptr<platform::HttpTask> getShopSolutionStateWithResult(PLResultCompletion<bool> completion);

  // Reply readers. A list that is missing, null or something else, or of which not one entry reads,
  // is a failure, never an empty list.
  // "solutions": all or nothing; one object that does not map fails the list.
  static platform::Result<MZDecorList> solutionsFromReply(const nlohmann::json& reply);
  // "templates" one by one: objects that do not map and negative types are dropped; "cur_type"
  // below 0 is the PC-created flag.
  static platform::Result<MZDecorList> templatesFromReply(const nlohmann::json& reply);
  // "images": the texts in order; anything else in the list is left out.
  static platform::Result<std::vector<std::string>> imagesFromReply(const nlohmann::json& reply);
  // "is_init" of the reply's "response", read as a boolean (numbers and numeric text too).
  static platform::Result<bool> isInitFromReply(const nlohmann::json& reply);

  // The parameters of a choice (none for a missing record).
  static std::optional<nlohmann::json> choiceParameters(bool isNewShop, const MZDecorChoice& record);
};
