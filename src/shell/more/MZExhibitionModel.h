#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

// One picture of the More tab's banners and what a tap on it opens.
class MZExhibitionModel {
 public:
  std::optional<std::string> itemPicUrlStr;
  // What the banner shows; "" when the server gave no address, so the pictures stay in step with
  // the exhibitions a tap is looked up in.
  std::string itemPicUrl;
  std::optional<std::string> itemTitle;
  std::optional<std::string> itemDes;
  // A tap opens `h5Url` only when `item_click_event` is 0, missing or no number.
  bool isH5Url = true;
  std::optional<std::string> h5Url;

  // A JSON object with `item_pic`, `item_title`, `item_des`, `item_click_event` and `h5_url`;
  // texts may come as numbers, anything else reads as missing. Not an object: an error.
  static platform::Result<MZExhibitionModel> initWithDic(const nlohmann::json& dictionary);
  // The object initWithDic reads back into an equal exhibition.
  nlohmann::json toDictionary() const;

  bool operator==(const MZExhibitionModel&) const = default;
};
