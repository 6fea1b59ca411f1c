/*
 * Converts an exhibition between the server's JSON and the model. Reading is lenient field by
 * field, so only a value that is no object fails; writing uses the same keys and leaves out
 * missing texts.
 */
#include "shell/more/MZExhibitionModel.h"

#include <cmath>

#include "platform/foundation/Error.h"
#include "service/PLServiceError.h"

namespace {

std::optional<std::string> textAt(const nlohmann::json& dictionary, const char* key) {
  auto found = dictionary.find(key);
  if (found == dictionary.end()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return found->dump();
  if (found->is_number_float()) {
    const double value = found->get<double>();
    // Whole floats lose their fraction, so 12.0 reads as "12" while 12.5 keeps its own form. The
    // size limit keeps the cast within the range of long long.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
      return std::to_string(static_cast<long long>(value));
    return found->dump();
  }
  return std::nullopt;
}

// The integer value of the click event as the server sends it: a number or numeric text.
bool opensPage(const nlohmann::json& dictionary) {
  auto found = dictionary.find("item_click_event");
  if (found == dictionary.end()) return true;
  if (found->is_number()) return static_cast<long long>(found->get<double>()) == 0;
  if (found->is_boolean()) return !found->get<bool>();
  if (found->is_string()) {
    try {
      std::size_t used = 0;
      // stoll throws on text that does not start with a number or is out of range; the handler
      // then treats the event like a missing one.
      const long long value = std::stoll(found->get<std::string>(), &used);
      return value == 0;
    } catch (const std::exception&) {
      return true;
    }
  }
  return true;
}

}  // namespace

platform::Result<MZExhibitionModel> MZExhibitionModel::initWithDic(const nlohmann::json& dictionary) {
  if (!dictionary.is_object())
    return platform::Error(platform::Error::kURLDomain, PLServiceError::kDownloadWithoutFile,
                           PLServiceError::kDownloadFailedText)
        .addContext("an exhibition is no JSON object");
  MZExhibitionModel model;
  model.itemPicUrlStr = textAt(dictionary, "item_pic");
  model.itemPicUrl = model.itemPicUrlStr.value_or(std::string());
  model.itemTitle = textAt(dictionary, "item_title");
  model.itemDes = textAt(dictionary, "item_des");
  model.isH5Url = opensPage(dictionary);
  model.h5Url = textAt(dictionary, "h5_url");
  return model;
}

nlohmann::json MZExhibitionModel::toDictionary() const {
  // Only zero or non-zero survives: an event of 7 is written as 1, which reads back as the same
  // isH5Url.
  nlohmann::json out = {{"item_click_event", isH5Url ? 0 : 1}};
  if (itemPicUrlStr) out["item_pic"] = *itemPicUrlStr;
  if (itemTitle) out["item_title"] = *itemTitle;
  if (itemDes) out["item_des"] = *itemDes;
  if (h5Url) out["h5_url"] = *h5Url;
  return out;
}
