/*
 * Composes gateway method names from a tool kind, a word list and a verb, and sends the matching
 * request for the gift, peer-pay and wish tools. An operation builds its name with the helpers,
 * has endpoint() store it for good, and passes a reader that turns the reply into a record, a page
 * look or a bool. Kinds arrive as plain integers, and the name helpers treat an unknown one as a
 * gift. The stored names are the state that requests share here, guarded by a lock.
 */
#include "marketing/MZMarketService.h"

#include <mutex>
#include <set>

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

// The endpoint keeps a view of its path: the names made here live as long as the process.
PLServiceEndpoint endpoint(const std::string& path, std::string_view method = {}) {
  static std::mutex lock;
  // A set never moves its elements when it grows, so views of earlier names stay good; a vector
  // could move its strings and break them. Names are never erased, and their number stays small
  // because they are made from a few kinds, lists and verbs.
  static std::set<std::string> names;
  std::lock_guard guard(lock);
  // The insert yields the stored string whether the name is new or already known. The view must be
  // of that string and not of the argument, which is often a temporary that dies after the call.
  return {*names.insert(path).first, method};
}

// A missing text or nickname is sent as an empty string, so both keys are present in every add and
// update.
nlohmann::json wordParameters(const std::optional<std::string>& text, const std::optional<std::string>& nickname) {
  return {{"text", text.value_or("")}, {"nickname", nickname.value_or("")}};
}

// Gives the success test the signature of a reader, so that it can be passed to the call by name.
platform::Result<bool> success(const nlohmann::json& reply) { return PLServiceReply::isSuccess(reply); }

}  // namespace

MZMarketService& MZMarketService::klass() {
  static MZMarketService instance;
  return instance;
}

// Anything but wish and peer-pay falls to the default: 3 gives "gift", and so would 7. Keep the
// cases in step with wordObject, or a path would mix two tools.
std::string MZMarketService::toolName(std::int32_t type) {
  switch (type) {
    case kMarketWish:
      return "wish";
    case kMarketPeerpay:
      return "peerpay";
    default:
      return "gift";
  }
}

// The owner's side is the first list of a record. Wish and peer-pay share "payerword"; the tool
// name earlier in the path tells them apart.
std::string MZMarketService::wordObject(std::int32_t type, bool isOwner) {
  switch (type) {
    case kMarketWish:
      return isOwner ? "wisherword" : "payerword";
    case kMarketPeerpay:
      return isOwner ? "buyerword" : "payerword";
    default:
      return isOwner ? "giverword" : "receiverword";
  }
}

// For a gift this gives "mzv.trading.gift.setting/1.0.0/get".
std::string MZMarketService::settingMethod(std::int32_t type) {
  return "mzv.trading." + toolName(type) + ".setting/1.0.0/get";
}

// On and off are two methods, so the state lies in the path and the request needs no parameter:
// peer-pay with false gives "mzv.trading.peerpay/1.0.0/disable".
std::string MZMarketService::switchMethod(std::int32_t type, bool status) {
  return "mzv.trading." + toolName(type) + "/1.0.0/" + (status ? "enable" : "disable");
}

std::string MZMarketService::wordMethod(std::int32_t type, bool isOwner, const std::string& verb) {
  // The gift has one word-update method, the giver list's: it addresses a word of either list by
  // its id. Adding and deleting go by the word's own list.
  const bool list = isOwner || (type == kMarketGift && verb == "update");
  // For a receiver's gift word, "update" gives "mzv.trading.gift.setting.giverword/1.0.0/update",
  // while "delete" keeps "receiverword". For a payer's wish word, "update" keeps "payerword".
  return "mzv.trading." + toolName(type) + ".setting." + wordObject(type, list) + "/1.0.0/" + verb;
}

std::string MZMarketService::showMethod(std::int32_t type, const std::string& verb) {
  return "mzv.trading." + toolName(type) + ".setting.show/1.0.0/" + verb;
}

template <class M>
platform::Result<MZMarketService::Record<M>> MZMarketService::recordFromReply(const nlohmann::json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  // This is a success holding a null pointer, so a block must test the record even when there is
  // no error. A response that is an object but does not map gives an error instead.
  if (!response.is_object()) return Record<M>{};
  auto mapped = PLServiceReply::model<M>(response, M::jsonModel().name());
  if (!mapped) return std::move(mapped).error();
  // The record is moved into shared ownership, so several holders can work on the same object.
  return std::make_shared<M>(std::move(mapped).value());
}

// The template's body is visible only in this source file, so other files can link only to the
// types instantiated here. A new record type needs its own line, or its users fail to link.
template platform::Result<MZMarketService::Record<MZGiftMarketModel>> MZMarketService::recordFromReply<
    MZGiftMarketModel>(const nlohmann::json&);
template platform::Result<MZMarketService::Record<MZPeerpayMarketModel>> MZMarketService::recordFromReply<
    MZPeerpayMarketModel>(const nlohmann::json&);
template platform::Result<MZMarketService::Record<MZWishMarketModel>> MZMarketService::recordFromReply<
    MZWishMarketModel>(const nlohmann::json&);
template platform::Result<MZMarketService::Record<MZMarketWordModel>> MZMarketService::recordFromReply<
    MZMarketWordModel>(const nlohmann::json&);

// The page look is a plain value, so unlike recordFromReply this reader has no null answer.
platform::Result<MZMarketSettingsModel> MZMarketService::settingsFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZMarketSettingsModel>(PLServiceReply::at(reply, {"response"}), "page look");
}

std::shared_ptr<platform::HttpTask> MZMarketService::getGiftWithBlock(
    PLResultCompletion<Record<MZGiftMarketModel>> block) {
  // The kind in the path and the record type are chosen separately, and the compiler does not tie
  // them together; they must be changed as a pair, here and in the two operations below.
  return klass().call<Record<MZGiftMarketModel>>(endpoint(settingMethod(kMarketGift)), nlohmann::json::object(),
                                                 recordFromReply<MZGiftMarketModel>, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::getPeerpayWithBlock(
    PLResultCompletion<Record<MZPeerpayMarketModel>> block) {
  return klass().call<Record<MZPeerpayMarketModel>>(endpoint(settingMethod(kMarketPeerpay)),
                                                    nlohmann::json::object(), recordFromReply<MZPeerpayMarketModel>,
                                                    std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::getWishWithBlock(
    PLResultCompletion<Record<MZWishMarketModel>> block) {
  return klass().call<Record<MZWishMarketModel>>(endpoint(settingMethod(kMarketWish)), nlohmann::json::object(),
                                                 recordFromReply<MZWishMarketModel>, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::updateTradeSettingStatus(bool status, std::int32_t type,
                                                                              PLResultCompletion<bool> block) {
  return klass().call<bool>(endpoint(switchMethod(type, status)), nlohmann::json::object(), success,
                            std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::addMarketWordModelByType(
    std::int32_t type, bool isOwner, const std::optional<std::string>& text,
    const std::optional<std::string>& nickname, PLResultCompletion<Record<MZMarketWordModel>> block) {
  // The answer is the new word as the server returns it, which is where its id comes from.
  return klass().call<Record<MZMarketWordModel>>(endpoint(wordMethod(type, isOwner, "add")),
                                                 wordParameters(text, nickname), recordFromReply<MZMarketWordModel>,
                                                 std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::updateMarketWordModel(
    std::int32_t wordId, bool isOwner, std::int32_t type, const std::optional<std::string>& text,
    const std::optional<std::string>& nickname, PLResultCompletion<Record<MZMarketWordModel>> block) {
  auto parameters = wordParameters(text, nickname);
  // The id alone tells an update from an add in the parameters. The integers and the flag convert
  // into each other silently, and the argument order differs from the add operation, so check the
  // order at each call.
  parameters["id"] = wordId;
  return klass().call<Record<MZMarketWordModel>>(endpoint(wordMethod(type, isOwner, "update")), parameters,
                                                 recordFromReply<MZMarketWordModel>, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::deleteTradeModel(std::int32_t wordId, bool isOwner,
                                                                      std::int32_t type,
                                                                      PLResultCompletion<bool> block) {
  // The list flag matters here even though an id is sent, since each list has its own delete
  // method.
  return klass().call<bool>(endpoint(wordMethod(type, isOwner, "delete")), {{"id", wordId}}, success,
                            std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::getSettingsWithType(
    std::int32_t type, PLResultCompletion<MZMarketSettingsModel> block) {
  // The explicit method sets this request apart; the other operations leave that argument empty.
  return klass().call<MZMarketSettingsModel>(endpoint(showMethod(type, "get"), "GET"), nlohmann::json::object(),
                                             settingsFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::updateTextColor(const std::optional<std::string>& color,
                                                                     std::int32_t type,
                                                                     PLResultCompletion<bool> block) {
  // Only an absent colour is refused; an empty string counts as present and is sent.
  if (!color) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  // Colour and background use the same update method but send one key each, so a change to one
  // does not mention the other.
  return klass().call<bool>(endpoint(showMethod(type, "update")), {{"text_color", *color}}, success,
                            std::move(block));
}

std::shared_ptr<platform::HttpTask> MZMarketService::updateBackgroundImageUrl(const std::optional<std::string>& url,
                                                                              std::int32_t type,
                                                                              PLResultCompletion<bool> block) {
  if (!url) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  // Only the full image is sent; the thumbnail is read from replies and never written from here.
  return klass().call<bool>(endpoint(showMethod(type, "update")), {{"background_img", *url}}, success,
                            std::move(block));
}
