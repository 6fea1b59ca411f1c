/*
 * Turns an hours entry into JSON and back: `fromObjectOrText` reads a reply element through the
 * field mapping of `jsonModel`, and `toObject` builds the element to send.
 */
#include "outlets/MZDoorShopBSTimeModel.h"

#include "platform/foundation/JsonText.h"

const platform::JsonModel<MZDoorShopBSTimeModel>& MZDoorShopBSTimeModel::jsonModel() {
  using M = MZDoorShopBSTimeModel;
  static const auto model = platform::JsonModel<M>("MZDoorShopBSTimeModel")
                                .required("open_time", &M::open_time)
                                .required("close_time", &M::close_time)
                                .required("weekdays", &M::weekdays);
  return model;
}

std::optional<MZDoorShopBSTimeModel> MZDoorShopBSTimeModel::fromObjectOrText(const nlohmann::json& element) {
  nlohmann::json object = element;
  // Text is parsed only once, so JSON text that holds another string is still no object and ends
  // as nothing.
  if (element.is_string()) {
    auto parsed = platform::parseJsonText(element.get<std::string>());
    if (!parsed) return std::nullopt;
    object = std::move(*parsed);
  }
  if (!object.is_object()) return std::nullopt;
  auto mapped = platform::fromJson<MZDoorShopBSTimeModel>(object);
  if (!mapped) return std::nullopt;
  return std::move(*mapped);
}

nlohmann::ordered_json MZDoorShopBSTimeModel::toObject() const {
  // A plain `nlohmann::json` would sort the keys by name and put close_time first.
  nlohmann::ordered_json object;
  object["open_time"] = open_time;
  object["close_time"] = close_time;
  object["weekdays"] = weekdays;
  return object;
}
