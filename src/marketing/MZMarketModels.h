#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"

// One word of a gift, peer-pay or wish list. The settings screens and the word editor share the
// word objects of a record's list, so a change made in the editor shows in the list at once.
class MZMarketWordModel {
 public:
  std::int32_t id = 0;
  std::string text;
  std::string nickname;  // optional in a reply

  static const platform::JsonModel<MZMarketWordModel>& jsonModel();
};

using MZMarketWordList = std::vector<std::shared_ptr<MZMarketWordModel>>;

// The market kinds; each has two word lists, the first chosen by `isOwner`.
enum MZMarketKind : std::int32_t { kMarketWish = 1, kMarketPeerpay = 2, kMarketGift = 3 };

// What the screens read of any tool record: the switch and the two lists with their limits.
class MZMarketToolModel {
 public:
  virtual ~MZMarketToolModel() = default;
  bool is_enable = false;
  virtual MZMarketWordList& words(bool first) = 0;
  virtual std::int32_t limit(bool first) const = 0;
  // A deep copy as JSON: the cache archive is made of it on the main loop.
  virtual nlohmann::json archive() const = 0;
};

class MZGiftMarketModel : public MZMarketToolModel {
 public:
  std::int32_t giver_word_limit = 0;
  std::int32_t receiver_word_limit = 0;
  MZMarketWordList giver_words;
  MZMarketWordList receiver_words;

  MZMarketWordList& words(bool first) override { return first ? giver_words : receiver_words; }
  std::int32_t limit(bool first) const override { return first ? giver_word_limit : receiver_word_limit; }
  nlohmann::json archive() const override { return platform::toJson(*this); }
  static const platform::JsonModel<MZGiftMarketModel>& jsonModel();
};

class MZPeerpayMarketModel : public MZMarketToolModel {
 public:
  std::int32_t buyer_word_limit = 0;
  std::int32_t payer_word_limit = 0;
  MZMarketWordList buyer_words;
  MZMarketWordList payer_words;

  MZMarketWordList& words(bool first) override { return first ? buyer_words : payer_words; }
  std::int32_t limit(bool first) const override { return first ? buyer_word_limit : payer_word_limit; }
  nlohmann::json archive() const override { return platform::toJson(*this); }
  static const platform::JsonModel<MZPeerpayMarketModel>& jsonModel();
};

class MZWishMarketModel : public MZMarketToolModel {
 public:
  std::int32_t wisher_word_limit = 0;
  std::int32_t payer_word_limit = 0;
  bool has_permission = false;  // kept, read by no screen
  MZMarketWordList wisher_words;
  MZMarketWordList payer_words;

  MZMarketWordList& words(bool first) override { return first ? wisher_words : payer_words; }
  std::int32_t limit(bool first) const override { return first ? wisher_word_limit : payer_word_limit; }
  nlohmann::json archive() const override { return platform::toJson(*this); }
  static const platform::JsonModel<MZWishMarketModel>& jsonModel();
};

// The look of a tool's buyer page.
class MZMarketSettingsModel {
 public:
  std::string text_color;  // "#" and six hex digits
  std::string background_img;
  std::string background_img_thumb;

  friend bool operator==(const MZMarketSettingsModel&, const MZMarketSettingsModel&) = default;
  static const platform::JsonModel<MZMarketSettingsModel>& jsonModel();
};
