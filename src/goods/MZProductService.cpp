/*
 * Turns each goods operation into a service call: it checks the arguments, builds the parameters,
 * and passes an endpoint and a mapper to the one shared service instance, which gives the
 * completion a typed result. Creating and updating share parametersByProduct on the way out and
 * savedFromReply on the way back, so a saved item also yields its row for the lists. The product
 * list queries meet in getProductsByParameters, which reads the page through a row reader instead
 * of a mapper. Operations that refuse their arguments report an argument error to the completion
 * and return a null task.
 */
#include "goods/MZProductService.h"

#include <charconv>
#include <cctype>

#include "goods/MZMoney.h"
#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLListPageReader.h"
#include "service/PLServiceReply.h"

namespace {

// Reports a reply that lacks the expected object as a failed download, and adds what was missing
// as context for whoever reads the error.
platform::Error withoutFields(const std::string& what) {
  auto error = PLServiceError::errorWithCode(PLServiceError::kDownloadWithoutFile, PLServiceError::kDownloadFailedText);
  return error->addContext(what);
}

// Reads the whole number at the start of a text and ignores what follows, so " +12.5" gives 12.
// Spaces and a plus sign are skipped by hand because from_chars accepts neither. Text without
// leading digits gives 0, and so does a number too large for 64 bits, since from_chars then leaves
// the value untouched.
std::int64_t leadingInt64(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  std::int64_t value = 0;
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}

// The one service-call road, with the result type taken from the mapper.
template <class T>
MZProductService::Task send(const PLServiceEndpoint& endpoint, const nlohmann::json& parameters,
                            platform::Result<T> (*mapper)(const nlohmann::json&), PLResultCompletion<T> completion) {
  return MZProductService::klass().call<T>(endpoint, parameters, mapper, std::move(completion));
}

}  // namespace

// The instance is created on first use and shared by every caller; the language makes that first
// creation thread-safe.
MZProductService& MZProductService::klass() {
  static MZProductService instance;
  return instance;
}

// The fields for editing an item. Unlike listFields it includes the description, skus, messages,
// category and page template, which parametersByProduct sends back on a save; a field dropped here
// would be missing from the item being edited.
const std::string& MZProductService::fullFields() {
  static const std::string fields =
      "num_iid,num,sold_num,price,post_fee,outer_id,title,created,detail_url,desc,skus,item_imgs,is_listing,is_lock,"
      "item_tags,share_url,is_supplier_item,item_type,cid,promotion_cid,is_virtual,has_component,auto_listing_time,"
      "template_id,template_title,join_level_discount,messages,delivery_template_fee,delivery_template_id,"
      "delivery_template_name,post_type,purchase_right,ump_level,ump_tags,ump_tags_text,ump_level_text";
  return fields;
}

// The fields of a list row. It names pic_url and pic_thumb_url, which the full set lacks;
// rowOfFullItem makes up for that difference, so a change to either list has to be checked against
// it.
const std::string& MZProductService::listFields() {
  static const std::string fields =
      "num_iid,num,sold_num,price,post_fee,outer_id,title,created,detail_url,pic_thumb_url,pic_url,is_listing,is_lock,"
      "item_tags,share_url,is_supplier_item,item_type,item_imgs,delivery_template_fee,delivery_template_id,"
      "delivery_template_name,post_type,purchase_right,ump_level,ump_tags,ump_level_text,ump_tags_text";
  return fields;
}

template <class T>
MZProductService::Task MZProductService::refuse(Completion<T>& completion) {
  // The completion runs before this returns, so a caller can be called back before it has the
  // task, which is null here. An empty completion is allowed.
  if (completion) completion(PLServiceError::argumentError());
  return nullptr;
}

// ---- mappers

platform::Result<MZProductService::Categories> MZProductService::categoriesFromReply(const nlohmann::json& reply) {
  auto list = platform::fromJsonArray<MZProductCategory>(PLServiceReply::at(reply, {"response", "categories"}));
  if (!list) return platform::Error(list.error()).addContext("goods categories");
  return list;
}

platform::Result<MZProductService::Item> MZProductService::productFromReply(const nlohmann::json& reply) {
  const auto& item = PLServiceReply::at(reply, {"response", "item"});
  if (item.is_null()) return withoutFields("goods item: item is missing");
  auto mapped = ProductModel::fromJson(item);
  if (!mapped) return platform::Error(mapped.error()).addContext("goods item");
  return mapped;
}

// parametersByProduct refuses an item whose messages are absent, but accepts an empty list.
// Filling in the empty list here lets an item that came without messages be edited and saved.
platform::Result<MZProductService::Item> MZProductService::editableProductFromReply(const nlohmann::json& reply) {
  MZ_TRY(auto item, productFromReply(reply));
  if (!item->messages) item->messages.emplace();
  return item;
}

platform::Result<MZProductModel> MZProductService::listItemFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZProductModel>(PLServiceReply::at(reply, {"response", "item"}), "goods list item");
}

platform::Result<MZProductModel> MZProductService::rowOfFullItem(const nlohmann::json& item) {
  // The assignments by key further down need a JSON object, so any other value goes straight to
  // the model reader, which decides the result.
  if (!item.is_object()) return PLServiceReply::model<MZProductModel>(item, "goods list row of a saved item");
  // The full field set holds every field of a row but the main picture's addresses, and the main
  // picture is the item's first one: the row takes them from it where the reply does not name them.
  // Entries that are no picture are skipped, as the item skips them.
  nlohmann::json row = item;
  // Points into the reply's own item and not into the row, because the row's picture list is
  // replaced below. It therefore stays valid as long as the caller's reply does.
  const nlohmann::json* main = nullptr;
  if (auto pictures = item.find("item_imgs"); pictures != item.end() && pictures->is_array()) {
    auto kept = nlohmann::json::array();
    for (const auto& picture : *pictures) {
      if (!picture.is_object()) continue;
      kept.push_back(picture);
      // The main picture is the first entry with a text url, which need not be the first entry
      // kept. From [null, {"id": 1}, {"url": "a"}] the row keeps the last two, and the third
      // supplies the addresses.
      if (!main && picture.contains("url") && picture["url"].is_string()) main = &picture;
    }
    row["item_imgs"] = std::move(kept);
  }
  // Gives empty text when there is no main picture or its field is absent or not text, so the
  // row's address fields are filled with text in each case.
  const auto text = [main](const char* key) {
    if (!main) return std::string();
    const auto found = main->find(key);
    return found != main->end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  // Only an absent key is filled in; a key the reply does name keeps its value, even a null one.
  if (!row.contains("pic_url")) row["pic_url"] = text("url");
  if (!row.contains("pic_thumb_url")) row["pic_thumb_url"] = text("thumbnail");
  return PLServiceReply::model<MZProductModel>(row, "goods list row of a saved item");
}

// Reads the one item in the reply twice, as the full model and as a list row. Only the first
// reading can fail the call; without the second, listed stays empty and the caller must allow for
// that.
platform::Result<MZProductService::Saved> MZProductService::savedFromReply(const nlohmann::json& reply) {
  MZ_TRY(auto item, productFromReply(reply));
  Saved saved{std::move(item), std::nullopt};
  if (auto listed = rowOfFullItem(PLServiceReply::at(reply, {"response", "item"}))) {
    saved.listed = std::move(listed).value();
  } else {
    // The save stands; the lists then read their first page again.
    platform::logWarning("goods item saved without a list row: " + listed.error().describe());
  }
  return saved;
}

platform::Result<MZGroupTotalModel> MZProductService::groupPageFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZGroupTotalModel>(PLServiceReply::at(reply, {"response"}), "goods of a group");
}

platform::Result<MZProductResponse> MZProductService::pageFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZProductResponse>(PLServiceReply::at(reply, {"response"}), "goods page");
}

// A total that is missing or does not read as an integer becomes 0 and not an error.
platform::Result<std::int64_t> MZProductService::totalFromReply(const nlohmann::json& reply) {
  return PLServiceError::integerValue(PLServiceReply::at(reply, {"response", "total_results"})).value_or(0);
}

// True as soon as the reply has a response that is not null, whatever it contains. It serves the
// calls that change one item's tags or shelf state, while deletions and batch calls go by
// successFromReply.
platform::Result<bool> MZProductService::holdsResponse(const nlohmann::json& reply) {
  return !PLServiceReply::at(reply, {"response"}).is_null();
}

platform::Result<bool> MZProductService::successFromReply(const nlohmann::json& reply) {
  return PLServiceReply::success(reply);
}

// ---- parameters

std::string MZProductService::joinTagIds(const std::vector<MZTagModel>& tags) {
  // Each id brings its own comma and the last one is cut off: ids 3 and 7 give "3,7," and then
  // "3,7". The check for empty text matters, since pop_back on an empty string is undefined.
  std::string text;
  for (const auto& tag : tags) text += std::to_string(tag.id) + ",";
  if (!text.empty()) text.pop_back();
  return text;
}

std::string MZProductService::jsonText(const nlohmann::json& value) {
  // Text outside ASCII is written as it is. The replace handler puts a replacement character for
  // invalid UTF-8, where the default handler would throw in the middle of a save.
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// The ids by their integer values: the item's own entries and the ticked ones come in two forms,
// and a list mixing them is not what the platform reads.
nlohmann::json rightIdValues(const std::vector<MZRightId>& ids) {
  auto values = nlohmann::json::array();
  for (const auto& id : ids) {
    // An id without an integer value is left out, so the result can be shorter than the list
    // passed in.
    if (auto value = MZRightIdValue(id)) values.push_back(*value);
  }
  return values;
}

}  // namespace

// Builds the parameters shared by creating and updating, or gives no value when a required field
// is absent. It also changes the item passed in: with editable skus the price is overwritten by
// the lowest sku price, and that happens before the required fields are checked.
std::optional<nlohmann::json> MZProductService::parametersByProduct(ProductModel& item) {
  std::string tagIds = item.tags ? joinTagIds(*item.tags) : std::string();
  const std::string skuText = jsonText(item.getSKUJsonArray());

  if (item.allowUpdateSKUProperties && !item.skus.empty() && item.skus.front()) {
    item.price = item.skus.front()->price;
    std::optional<std::int64_t> lowest;
    for (const auto& sku : item.skus) {
      if (!sku) continue;
      // Prices are compared as amounts because they are texts, and as text "9.50" would sort after
      // "12.00". For skus at 12.00, 9.50 and 11.00 the item ends up with "9.50". The comparison is
      // strict, so among equal amounts the first sku's spelling is kept.
      const auto fen = MZMoney::fenFromText(sku->price);
      if (!lowest || fen < *lowest) {
        lowest = fen;
        item.price = sku->price;
      }
    }
  }

  std::string imageIds;
  if (item.images) {
    for (const auto& photo : *item.images) {
      if (!photo) continue;
      // A comma is added only once there is text before it, so ids 11 and 12 give "11,12". The ids
      // keep the order of item.images; a null entry is skipped.
      if (!imageIds.empty()) imageIds += ",";
      imageIds += photo->photoId.value_or("");
    }
  }

  // These four are dereferenced below, so an absent one ends the build here and the calling
  // operation refuses. An empty message list is present and passes.
  if (!item.title || !item.cid || !item.delivery_template_id || !item.messages) return std::nullopt;
  auto messages = nlohmann::json::array();
  for (const auto& comment : *item.messages) {
    if (comment) messages.push_back(platform::toJson(*comment));
  }

  // Skus, messages and the purchase right lists travel as JSON written into text, not as nested
  // values. The quantity is kept as text in the item and becomes a number here.
  nlohmann::json parameters = {
      {"cid", *item.cid},
      {"price", item.price},
      {"title", *item.title},
      {"post_fee", item.postFee},
      {"delivery_template_id", *item.delivery_template_id},
      {"is_virtual", item.isVirtual ? 1 : 0},
      {"quantity", leadingInt64(item.count)},
      {"skus_with_json", skuText},
      {"keep_item_img_ids", ""},
      {"image_ids", imageIds},
      {"template_id", item.template_id},
      {"auto_listing_time", item.auto_listing_time},
      {"join_level_discount", item.join_level_discount},
      {"tag_ids", tagIds},
      {"messages", jsonText(messages)},
  };
  // A category of 0 passes the check above but is not sent, unlike an absent category, which
  // refuses the whole item.
  if (*item.cid == 0) parameters.erase("cid");
  // An item that has no id yet is sent without num_iid, which lets createProduct use the same
  // builder as updateProduct.
  if (item.produce_id && !item.produce_id->empty()) parameters["num_iid"] = *item.produce_id;
  parameters["desc"] = item.desc;
  if (!item.template_title.empty()) parameters["template_title"] = item.template_title;

  const bool hasLevels = item.ump_level && !item.ump_level->empty();
  const bool hasTags = item.ump_tags && !item.ump_tags->empty();
  // The right is sent as on only when it names at least one level or tag. A purchase_right of 1
  // with one level gives 1 and ump_level; the same value with both lists empty gives 0 and neither
  // list.
  if (item.purchase_right.value_or(0) != 0 && (hasLevels || hasTags)) {
    parameters["purchase_right"] = 1;
    if (hasLevels) parameters["ump_level"] = jsonText(rightIdValues(*item.ump_level));
    if (hasTags) parameters["ump_tags"] = jsonText(rightIdValues(*item.ump_tags));
  } else {
    parameters["purchase_right"] = 0;
  }
  return parameters;
}

// Besides the query this carries the service path under "method", which getProductsByStatus takes
// out before sending. Sold out and in warehouse share one path and differ only in the banner; on
// sale has a path of its own and an empty banner.
nlohmann::json MZProductService::parameterByStatus(std::int64_t status, std::uint64_t pageNo, std::uint64_t pageSize) {
  std::string method;
  std::string banner;
  switch (status) {
    case kStatusOnSale:
      method = kOnSale.path;
      break;
    case kStatusSoldOut:
      method = kInventory.path;
      banner = "sold_out";
      break;
    case kStatusInWarehouse:
      method = kInventory.path;
      banner = "for_shelved";
      break;
    default:
      break;
  }
  return {{"method", method}, {"fields", listFields()}, {"banner", banner}, {"page_size", pageSize}, {"page_no", pageNo}};
}

// ---- operations

MZProductService::Task MZProductService::getProductCategoriesWithBlock(Completion<Categories> completion) {
  return send(kCategories, nlohmann::json::object(), &categoriesFromReply, std::move(completion));
}

// A null item or one lacking a required field is refused without a call. The price set by
// parametersByProduct stays on the caller's item, as the pointer shares it. Only this operation
// adds is_display.
MZProductService::Task MZProductService::createProduct(const Item& item, bool isDisplay, Completion<Saved> completion) {
  auto parameters = item ? parametersByProduct(*item) : std::nullopt;
  if (!parameters || parameters->empty()) return refuse(completion);
  (*parameters)["is_display"] = isDisplay;
  return send(kAdd, *parameters, &savedFromReply, std::move(completion));
}

// Loads an item for editing, with the full fields and a message list that is present even if
// empty. getMZProductById asks the same endpoint for a list row instead.
MZProductService::Task MZProductService::getProductById(const std::string& productId, Completion<Item> completion) {
  if (productId.empty()) return refuse(completion);
  return send(kGet, {{"num_iid", productId}, {"fields", fullFields()}}, &editableProductFromReply, std::move(completion));
}

MZProductService::Task MZProductService::getMZProductById(const std::string& productId,
                                                          Completion<MZProductModel> completion) {
  if (productId.empty()) return refuse(completion);
  return send(kGet, {{"num_iid", productId}, {"fields", listFields()}}, &listItemFromReply, std::move(completion));
}

// Sends the same parameters as createProduct apart from is_display, and likewise leaves the lowest
// sku price on the caller's item.
MZProductService::Task MZProductService::updateProduct(const Item& item, Completion<Saved> completion) {
  auto parameters = item ? parametersByProduct(*item) : std::nullopt;
  if (!parameters || parameters->empty()) return refuse(completion);
  return send(kUpdate, *parameters, &savedFromReply, std::move(completion));
}

// Sends just the id and the tags, not the rest of the item. An empty tag list is refused, so this
// call cannot be used to take an item's last tag away.
MZProductService::Task MZProductService::updateProductById(const std::string& productId,
                                                           const std::vector<MZTagModel>& tags,
                                                           Completion<bool> completion) {
  if (productId.empty() || tags.empty()) return refuse(completion);
  return send(kUpdate, {{"num_iid", productId}, {"tag_ids", joinTagIds(tags)}}, &holdsResponse, std::move(completion));
}

MZProductService::Task MZProductService::deleteProductById(const std::string& productId, Completion<bool> completion) {
  if (productId.empty()) return refuse(completion);
  return send(kDelete, {{"num_iid", productId}}, &successFromReply, std::move(completion));
}

MZProductService::Task MZProductService::getProductsByTagId(std::int64_t tagId, std::uint64_t pageNo,
                                                            std::uint64_t pageSize,
                                                            Completion<MZGroupTotalModel> completion) {
  return send(kItems, {{"page_size", pageSize}, {"page_no", pageNo}, {"tag_id", tagId}, {"fields", listFields()}}, &groupPageFromReply, std::move(completion));
}

// Asks for a single page of 50 rows however many ids are passed in.
MZProductService::Task MZProductService::getProductsByIds(const std::string& productIds,
                                                          Completion<MZGroupTotalModel> completion) {
  return send(kItems, {{"num_iids", productIds}, {"fields", listFields()}, {"page_size", 50}, {"page_no", 0}}, &groupPageFromReply, std::move(completion));
}

// The query string, status and search operations end here with their own path and parameters,
// which are sent as given.
MZProductService::Task MZProductService::getProductsByParameters(const nlohmann::json& parameters,
                                                                 const std::string& apiPath,
                                                                 Completion<MZProductResponse> completion) {
  // A page may hold tens of thousands of items: read row by row as the reply is decoded.
  return klass().call<MZProductResponse>(PLServiceEndpoint{apiPath}, parameters, pageReader(), std::move(completion));
}

// Rows are taken from "items" inside "response" and collected in the page's items member. Each
// call gets a reader of its own, so pages being read at the same time share no reader.
std::shared_ptr<PLListReplyReader<MZProductResponse>> MZProductService::pageReader() {
  return std::make_shared<PLListPageReader<MZProductResponse, MZProductModel>>(
      std::vector<std::string>{"response"}, "items", &MZProductResponse::items, "goods page",
      MZProductModel::readShape());
}

// An empty query is valid and lists goods without a "q" filter, whereas
// getSearchProductsByPageSize refuses an empty keyword.
MZProductService::Task MZProductService::getProductsByQueryString(const std::string& query, std::uint64_t pageNo,
                                                                  std::uint64_t pageSize,
                                                                  Completion<MZProductResponse> completion) {
  nlohmann::json parameters = {{"fields", listFields()}, {"page_size", pageSize}, {"page_no", pageNo}};
  if (!query.empty()) parameters["q"] = query;
  return getProductsByParameters(parameters, std::string(kItems.path), std::move(completion));
}

MZProductService::Task MZProductService::getProductsByStatus(std::int64_t status, const std::optional<MZTagModel>& tag,
                                                             std::int64_t activityId, std::uint64_t pageNo,
                                                             std::uint64_t pageSize,
                                                             Completion<MZProductResponse> completion) {
  auto parameters = parameterByStatus(status, pageNo, pageSize);
  // The path is copied out before the key is erased, because it names the endpoint and is not part
  // of the query.
  const std::string apiPath = parameters["method"].get<std::string>();
  parameters.erase("method");
  if (tag) parameters["tag_id"] = tag->id;
  // An activity id of 0 or below means no activity, and the parameter is left out.
  if (activityId > 0) parameters["current_activity_id"] = activityId;
  return getProductsByParameters(parameters, apiPath, std::move(completion));
}

// Searches goods on sale only, through the same path as kStatusOnSale. Page size and number go out
// as text here, while the other list queries send them as numbers.
MZProductService::Task MZProductService::getSearchProductsByPageSize(std::int64_t pageSize, std::int64_t pageIndex,
                                                                     const std::string& keyWord,
                                                                     Completion<MZProductResponse> completion) {
  if (keyWord.empty()) return refuse(completion);
  return getProductsByParameters({{"fields", listFields()},
                                  {"banner", ""},
                                  {"page_size", std::to_string(pageSize)},
                                  {"page_no", std::to_string(pageIndex)},
                                  {"q", keyWord}},
                                 std::string(kOnSale.path), std::move(completion));
}

// Only the count matters, so it asks for one row with one small field and takes total_results from
// the reply instead of counting rows.
MZProductService::Task MZProductService::getUsedProductNumByTagId(std::int64_t tagId,
                                                                  Completion<std::int64_t> completion) {
  return send(kItems, {{"fields", "is_used"}, {"page_size", 1}, {"page_no", 1}, {"tag_id", tagId}}, &totalFromReply, std::move(completion));
}

// Puts one item on or off the shelf; asking for num_iid alone keeps the reply small, since
// holdsResponse looks no further than the response itself.
MZProductService::Task MZProductService::putProduct(const std::string& productId, bool onShelf,
                                                    Completion<bool> completion) {
  if (productId.empty()) return refuse(completion);
  return send(onShelf ? kListing : kDelisting, {{"num_iid", productId}, {"fields", "num_iid"}}, &holdsResponse, std::move(completion));
}

// Takes the ids as one ready-made text and goes by the reply's success flag, unlike putProduct,
// which is content with any response.
MZProductService::Task MZProductService::putProducts(const std::string& productIds, bool onShelf,
                                                     Completion<bool> completion) {
  if (productIds.empty()) return refuse(completion);
  return send(onShelf ? kBatchListing : kBatchDelisting, {{"num_iids", productIds}}, &successFromReply, std::move(completion));
}

// The path is also sent as a "method" parameter here, where getProductsByStatus removes that key.
MZProductService::Task MZProductService::deleteProducts(const std::string& productIds, Completion<bool> completion) {
  if (productIds.empty()) return refuse(completion);
  return send(kBatchDelete, {{"num_iids", productIds}, {"method", kBatchDelete.path}}, &successFromReply, std::move(completion));
}
