/*
 * Ties JSON keys to the members of the gift, peer-pay and wish records, their words and the page
 * look. Each table is built on the first call of its jsonModel() and returned by reference from
 * then on, so a reference stays good until the process ends. The service maps replies to these
 * types, and a key renamed here changes what it can read.
 */
#include "marketing/MZMarketModels.h"

// The nickname is the one key in these tables that a reply may leave out.
const platform::JsonModel<MZMarketWordModel>& MZMarketWordModel::jsonModel() {
  static const auto model = platform::JsonModel<MZMarketWordModel>("MZMarketWordModel")
                                .required("id", &MZMarketWordModel::id)
                                .required("text", &MZMarketWordModel::text)
                                .optional("nickname", &MZMarketWordModel::nickname);
  return model;
}

const platform::JsonModel<MZGiftMarketModel>& MZGiftMarketModel::jsonModel() {
  // The switch is declared in the base class, so a plain pointer to it has the base's member type.
  // The cast turns it into a pointer to a member of this record, matching the class the table is
  // made for. The peer-pay and wish tables need the same cast.
  static const auto model = platform::JsonModel<MZGiftMarketModel>("MZGiftMarketModel")
                                .required("giver_word_limit", &MZGiftMarketModel::giver_word_limit)
                                .required("receiver_word_limit", &MZGiftMarketModel::receiver_word_limit)
                                .required("is_enable", static_cast<bool MZGiftMarketModel::*>(&MZMarketToolModel::is_enable))
                                .required("giver_words", &MZGiftMarketModel::giver_words)
                                .required("receiver_words", &MZGiftMarketModel::receiver_words);
  return model;
}

const platform::JsonModel<MZPeerpayMarketModel>& MZPeerpayMarketModel::jsonModel() {
  // Each limit belongs to the list with the same prefix; words() and limit() rely on that pairing
  // when they pick a side by the same flag.
  static const auto model = platform::JsonModel<MZPeerpayMarketModel>("MZPeerpayMarketModel")
                                .required("buyer_word_limit", &MZPeerpayMarketModel::buyer_word_limit)
                                .required("payer_word_limit", &MZPeerpayMarketModel::payer_word_limit)
                                .required("is_enable", static_cast<bool MZPeerpayMarketModel::*>(&MZMarketToolModel::is_enable))
                                .required("buyer_words", &MZPeerpayMarketModel::buyer_words)
                                .required("payer_words", &MZPeerpayMarketModel::payer_words);
  return model;
}

const platform::JsonModel<MZWishMarketModel>& MZWishMarketModel::jsonModel() {
  // Unlike the other two tools, this record also requires has_permission, so the key must be
  // present even though no screen reads it.
  static const auto model = platform::JsonModel<MZWishMarketModel>("MZWishMarketModel")
                                .required("wisher_word_limit", &MZWishMarketModel::wisher_word_limit)
                                .required("payer_word_limit", &MZWishMarketModel::payer_word_limit)
                                .required("is_enable", static_cast<bool MZWishMarketModel::*>(&MZMarketToolModel::is_enable))
                                .required("has_permission", &MZWishMarketModel::has_permission)
                                .required("wisher_words", &MZWishMarketModel::wisher_words)
                                .required("payer_words", &MZWishMarketModel::payer_words);
  return model;
}

const platform::JsonModel<MZMarketSettingsModel>& MZMarketSettingsModel::jsonModel() {
  // The thumbnail has a key of its own and is not derived from the full image's address.
  static const auto model = platform::JsonModel<MZMarketSettingsModel>("MZMarketSettingsModel")
                                .required("text_color", &MZMarketSettingsModel::text_color)
                                .required("background_img", &MZMarketSettingsModel::background_img)
                                .required("background_img_thumb", &MZMarketSettingsModel::background_img_thumb);
  return model;
}
