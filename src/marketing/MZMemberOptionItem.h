#pragma once

#include <string>

#include "platform/foundation/JsonMapper.h"

// One choice the platform offers member cards and the marketing colour sheets: a colour (`value` its
// name, `text` "#" and six hex digits) or a card a timed card falls back to (`value` the integer sent,
// `text` its name). `value` is always a text: a number reads as its decimal digits, and a missing
// value stays the empty text.
struct mzMemberOptionItem {
  std::string value;
  std::string text;

  friend bool operator==(const mzMemberOptionItem&, const mzMemberOptionItem&) = default;

  static const platform::JsonModel<mzMemberOptionItem>& jsonModel() {
    using M = mzMemberOptionItem;
    static const auto model =
        platform::JsonModel<M>("mzMemberOptionItem").optional("value", &M::value).optional("text", &M::text);
    return model;
  }
};
