/*
 * Builds the JSON that the scripted gateway answers with in the card tests, and reads back what
 * was sent to it. A record maker fills in a complete record from a small number and passes it
 * through overlay, so a test names only the fields it cares about. The record then goes alone to a
 * parser or, wrapped by page, success or refused, to a stubbed request at a path from gateway.
 * Nothing here keeps state, so every call gives a fresh value.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/account/AccountTestSupport.h"

namespace cardstest {

inline std::string gateway(std::string_view method) { return "/gw/oauthentry/" + std::string(method); }

// `base` with `changes` laid over it; a null removes a key.
inline nlohmann::json overlay(nlohmann::json base, const nlohmann::json& changes) {
  // Keys are replaced whole, not merged: a change to membercard_style has to carry all of its
  // entries. Since null means removal, a JSON null can't be set this way.
  for (auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      base.erase(key);
    } else {
      base[key] = value;
    }
  }
  return base;
}

// A card as the gateway sends it.
inline nlohmann::json card(int id, nlohmann::json changes = nlohmann::json::object()) {
  nlohmann::json c = {{"membercard_id", id},
                      {"name", "卡" + std::to_string(id)},
                      {"level_num", 20},
                      {"discount", "9.5"},
                      {"is_postage_free", 1},
                      {"is_need_activate", 1},
                      {"description", "说明" + std::to_string(id)},
                      {"service_tel", "0571-1"},
                      {"is_display", 1},
                      {"membercard_type", 1},
                      {"membercard_skus", nlohmann::json::array()},
                      {"trade_limit", 3},
                      {"amount_limit", 100.5},
                      {"points_limit", 0},
                      {"membercard_style", {{"background_color_name", "Color020"}, {"background_color_value", "#ff5050"},
                                            {"front_img_id", 0}, {"front_img_url", ""}}},
                      {"buy_url", "http://card/" + std::to_string(id)},
                      {"store_list", nlohmann::json::array()},
                      {"member_amount", 3},
                      {"apply_type", 3}};
  return overlay(std::move(c), changes);
}

inline nlohmann::json timedCard(int id, nlohmann::json changes = nlohmann::json::object()) {
  // The caller's changes go on last, so they win over the timed defaults; a given membercard_skus
  // replaces the month term instead of adding to it.
  auto c = card(id, {{"membercard_type", 2},
                     {"membercard_skus", {{{"name", "月卡"}, {"days", 30}, {"downgrade_to", 5}, {"price", 19.9}, {"stock", 100}}}}});
  return overlay(std::move(c), changes);
}

inline nlohmann::json buyLog(int id, nlohmann::json changes = nlohmann::json::object()) {
  const auto n = std::to_string(id);
  // The number is put into the ids and the date, so 3 gives t3, No3 and 2026-01-03; only 1 to 9
  // yield a real day.
  nlohmann::json l = {{"is_refund", 0},       {"can_refund", 1},         {"take_id", "t" + n},  {"fans_id", "-" + n},
                      {"fans_type", 1},       {"buyer_id", "0"},         {"membercard_id", "5"}, {"card_no", "No" + n},
                      {"fans_nickname", "客" + n}, {"name", "金卡"},      {"price", "20.00"},     {"take_at", "2026-01-0" + n},
                      {"expire_at", "2027-01-01"}, {"order_no", "E" + n}, {"status", "已领取"}};
  return overlay(std::move(l), changes);
}

inline nlohmann::json refundLog(int id, nlohmann::json changes = nlohmann::json::object()) {
  const auto n = std::to_string(id);
  nlohmann::json l = {{"fans_id", "0"},          {"fans_type", 2},           {"buyer_id", "-8" + n},    {"card_no", "No" + n},
                      {"fans_nickname", "退" + n}, {"name", "金卡"},           {"price", "20.00"},        {"membercard_id", "5"},
                      {"refund_amt", "10.00"},   {"refund_at", "2026-02-0" + n}, {"take_at", "2026-01-01"}, {"order_no", "E" + n},
                      {"admin_account", "13800000000"}, {"admin_nickname", "店长"}};
  return overlay(std::move(l), changes);
}

inline nlohmann::json page(const char* key, std::vector<nlohmann::json> items) {
  return {{"response", {{key, items}}}};
}

// A false answer is still a normal response with no reason in it, unlike refused, which carries a
// message under error_response.
inline nlohmann::json success(bool ok) { return {{"response", {{"is_success", ok}}}}; }

inline nlohmann::json refused(const char* message = "会员卡服务繁忙") {
  return {{"error_response", {{"code", 50001}, {"msg", message}}}};
}

// The request's parameters without the token.
inline std::map<std::string, std::string> sent(const mztest::RecordedRequest& request) {
  auto p = request.parameters();
  p.erase("access_token");
  return p;
}

}  // namespace cardstest
