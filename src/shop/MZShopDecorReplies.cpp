// The readers of the decoration, category and shop-form replies: pure functions of the JSON, kept
// apart from the services so the fuzz target can take them alone.
#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"
#include "shop/MZShopFormText.h"
#include "shop/MZShopPaintService.h"
#include "shop/MZTeamCategoryService.h"

// Every key is required, so a template lacking just one of them does not map, and
// templatesFromReply then leaves that entry out.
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

namespace {

// A reply whose list is missing, null or something else, or of which not one entry reads, is a
// failure: only an empty list says there are none.
platform::Error unreadable(const std::string& what) {
  return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType, what);
}

}  // namespace

platform::Result<MZDecorList> MZShopPaintService::solutionsFromReply(const nlohmann::json& reply) {
  MZDecorList list;
  auto mapped = platform::fromJsonArray<MZSolutionModel>(PLServiceReply::at(reply, {"response", "solutions"}));
  // The mapper's own error is kept and only labelled with the list it came from.
  if (!mapped) return platform::Error(mapped.error()).addContext("decoration solutions");
  list.solutions = std::move(mapped).value();
  return list;
}

// Reads entry by entry, so one bad template does not cost the whole list. Entries of negative type
// are dropped from the result but still count as read.
platform::Result<MZDecorList> MZShopPaintService::templatesFromReply(const nlohmann::json& reply) {
  MZDecorList list;
  const nlohmann::json& templates = PLServiceReply::at(reply, {"response", "templates"});
  if (!templates.is_array()) return unreadable("decoration templates: no list");
  std::size_t read = 0;
  for (const auto& object : templates) {
    auto mapped = platform::fromJson<MZTemplateModel>(object);
    if (!mapped) {
      platform::logError("templates: one left out: " + mapped.error().describe());
      continue;
    }
    // Counted before the type check, so that a list holding only negative types is an empty
    // success and not a failure. With one unreadable entry and two of type -1, read is 2 and the
    // templates stay empty.
    ++read;
    if (mapped->type < 0) continue;
    list.templates.push_back(std::move(mapped).value());
  }
  // An empty array passes this check, since there was nothing to read.
  if (read == 0 && !templates.empty()) return unreadable("decoration templates: not one reads");
  const auto current = PLServiceError::integerValue(PLServiceReply::at(reply, {"response", "cur_type"}));
  // A cur_type of -1 sets the flag. Zero, a positive number or a value that gives no integer
  // leaves it false.
  list.isPCCreated = current && *current < 0;
  return list;
}

platform::Result<std::vector<std::string>> MZShopPaintService::imagesFromReply(const nlohmann::json& reply) {
  std::vector<std::string> urls;
  const nlohmann::json& images = PLServiceReply::at(reply, {"response", "images"});
  if (!images.is_array()) return unreadable("header backgrounds: no list");
  for (const auto& image : images) {
    // Entries that are not strings are skipped without a log line. [1, "a"] gives one url, [1, 2]
    // fails below, and [] succeeds with none.
    if (image.is_string()) urls.push_back(image.get<std::string>());
  }
  if (urls.empty() && !images.empty()) return unreadable("header backgrounds: not one is a text");
  return urls;
}

// Takes the flag as a boolean or as a number, where anything but 0 means true. A flag that gives
// no integer reads as false, so this reader itself never reports an error.
platform::Result<bool> MZShopPaintService::isInitFromReply(const nlohmann::json& reply) {
  const nlohmann::json& flag = PLServiceReply::at(reply, {"response", "is_init"});
  if (flag.is_boolean()) return flag.get<bool>();
  return PLServiceError::integerValue(flag).value_or(0) != 0;
}

// A new shop picks a solution and an existing one a template, and each is sent under different
// keys. A record of the other kind gives no parameters at all, so the caller must check for that
// before sending.
std::optional<nlohmann::json> MZShopPaintService::choiceParameters(bool isNewShop, const MZDecorChoice& record) {
  if (isNewShop) {
    if (const auto* solution = std::get_if<MZSolutionModel>(&record)) return nlohmann::json{{"type_id", solution->type_id}};
    return std::nullopt;
  }
  if (const auto* chosen = std::get_if<MZTemplateModel>(&record))
    return nlohmann::json{{"id", chosen->tid}, {"type", chosen->type}, {"head_img", chosen->head_img_url}};
  return std::nullopt;
}

const platform::JsonModel<MZTeamCategory>& MZTeamCategory::jsonModel() {
  using M = MZTeamCategory;
  static const auto model = platform::JsonModel<M>("MZTeamCategory")
                                .required("id", &M::category_id)
                                .required("parent_id", &M::parent_id)
                                .required("name", &M::name);
  return model;
}

// The list is the "response" value itself, not a member below it as with solutions and templates.
platform::Result<std::vector<MZTeamCategory>> MZTeamCategoryService::categoriesFromReply(const nlohmann::json& reply) {
  auto categories = platform::fromJsonArray<MZTeamCategory>(PLServiceReply::at(reply, {"response"}));
  if (!categories) return platform::Error(categories.error()).addContext("shop categories");
  return categories;
}

namespace MZShopForm {

// Writes a one-element array holding one object: the name "Shoes" with the id "12" becomes
// [{"text":"Shoes","value":"12"}]. The replace handler swaps invalid UTF-8 for the replacement
// character, where the default handler would throw. categoryOf reads this form back.
std::string businessText(const std::string& name, const std::string& id) {
  return nlohmann::json::array({{{"text", name}, {"value", id}}}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::pair<std::string, std::string>> categoryOf(const std::string& business) {
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // line turns into no category.
  auto parsed = nlohmann::json::parse(business, nullptr, false);
  // The object check has to come before the value() calls below, because value() throws on
  // anything that is not an object. Elements after the first are ignored.
  if (parsed.is_discarded() || !parsed.is_array() || parsed.empty() || !parsed[0].is_object()) return std::nullopt;
  auto text = [](const nlohmann::json& v) -> std::string {
    if (v.is_string()) return v.get<std::string>();
    // An id stored as a number is accepted too, so 12 becomes "12". Null, booleans and nested
    // values become an empty text.
    if (v.is_number()) return v.dump();
    return {};
  };
  const auto& first = parsed[0];
  // An absent key falls back to null and so to an empty text. [{"value":12}] gives an empty name
  // with "12", which means a returned pair can still have empty halves.
  return std::make_pair(text(first.value("text", nlohmann::json())), text(first.value("value", nlohmann::json())));
}

}  // namespace MZShopForm
