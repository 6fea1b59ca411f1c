/*
 * Checks how staff records are mapped and how the staff service adds, reads, updates, deletes and
 * lists them over a scripted transport. Changes to the staff need the id of the signed-in admin,
 * which signIn() stores, while reading a record does not. Calls that lack an argument or that id
 * are refused at once, without a request. The list call can succeed and still report a broken
 * record, so its completion has to look at both the list and the error inside it.
 */
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "account/MZAdminService.h"
#include "account/MZShopRights.h"
#include "tests/account/AccountTestSupport.h"
#include "account/MZTokenLife.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;
using platform::Error;

// Builds a complete staff record for the tests to damage. The qq is a JSON value and not a string,
// so a caller can pass text, a number or null.
json admin(int id, json qq = "10001") {
  return {{"avatar", "http://img/a.png"}, {"account", "138"},  {"account_id", id}, {"level", 2}, {"nick_name", ""},
          {"qq", std::move(qq)},          {"created", "2016"}, {"creater", "boss"}};
}

// An empty qq is shown as a placeholder text in the model and must turn back into "" on the way
// out, or the placeholder would be saved as if it were a real number. A numeric 12345 becomes the
// text "12345", and null makes the whole record fail.
TEST(MZAdminModel, QqPlaceholderGoesInAndOut) {
  auto empty = MZAdminModel::fromDictionary(admin(1, ""));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->qq, "还没有QQ");
  EXPECT_EQ(empty->toDictionary()["qq"], "");
  auto number = MZAdminModel::fromDictionary(admin(1, 12345));
  EXPECT_EQ(number->qq, "12345");
  EXPECT_EQ(number->toDictionary()["qq"], "12345");
  EXPECT_FALSE(MZAdminModel::fromDictionary(admin(1, nullptr)));
}

// The fixture does not sign in, so no admin id is stored in any of these cases.
TEST_F(AccountTest, StaffRefusalsNeedNoRequest) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<platform::HttpTask>(std::optional<Error>&)> call;
    const char* message;
  };
  // The completion writes through a reference to the caller's variable, so that variable must
  // outlive the call. The refusals arrive synchronously, which keeps this simple here.
  auto adminBlock = [](std::optional<Error>& out) {
    return PLResultCompletion<MZAdminModel>(
        [&out](platform::Result<MZAdminModel> m) {
          EXPECT_FALSE(m);
          if (!m) out = m.error();
        },
        "admin");
  };
  auto flagBlock = [](std::optional<Error>& out) {
    return PLResultCompletion<bool>(
        [&out](platform::Result<bool> f) {
          // Reads the flag only when there is a value, because a refusal carries an error in its
          // place.
          EXPECT_FALSE(f && *f);
          if (!f) out = f.error();
        },
        "flag");
  };
  // Where the argument is empty and the admin id is missing as well, the argument error is
  // expected, so the arguments are checked first. The calls with a filled argument get past that
  // check and fail on the admin id.
  const std::vector<Case> cases = {
      {"add, empty account", [&](auto& e) { return MZAdminService::addAdmin("", 0, adminBlock(e)); }, "参数错误"},
      {"add, no admin id", [&](auto& e) { return MZAdminService::addAdmin("138", 0, adminBlock(e)); }, "缺少admin_id"},
      {"get, empty id", [&](auto& e) { return MZAdminService::getAdminWithId("", adminBlock(e)); }, "参数错误"},
      {"update, no admin id", [&](auto& e) { return MZAdminService::updateAdminWithId("5", 1, flagBlock(e)); },
       "缺少admin_id"},
      {"delete, empty id", [&](auto& e) { return MZAdminService::deleteAdminWithId("", flagBlock(e)); }, "参数错误"},
      {"delete, no admin id", [&](auto& e) { return MZAdminService::deleteAdminWithId("5", flagBlock(e)); },
       "缺少admin_id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Error> error;
    EXPECT_FALSE(c.call(error));
    // Comes before settle(), so the error must have been delivered during the call.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, -100002);
    EXPECT_EQ(error->message, c.message);
  }
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// Someone else's record must not change the rights of the person signed in. The record for account
// 5 has level code 2, while the session keeps what code 0 gave it: level() stays 1 and editing
// staff stays forbidden.
TEST_F(AccountTest, ReadingAnAdminNeedsNoSignedInAdminAndLeavesTheSessionAlone) {
  http->on("POST", "/gw/oauthentry/mzv.shop.admin/1.0.0/get").json({{"response", {{"admin", admin(5)}}}});
  mztest::storeLevel(0);
  std::optional<MZAdminModel> got;
  MZAdminService::getAdminWithId("5", {[&](platform::Result<MZAdminModel> m) { if (m) got = *m; }, "get"});
  mztest::settle();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->account_id, 5);
  EXPECT_EQ(MZShopRights::shared().level(), 1);
  EXPECT_FALSE(MZShopRights::shared().canEditAdmin());
}

// The success flag is read loosely: the text "yes" counts as true and the number 0 as false.
TEST_F(AccountTest, StaffChangesNameTheOperator) {
  signIn();
  http->on("POST", "/gw/oauthentry/mzv.shop.admin/1.0.0/add").json({{"response", {{"admin", admin(6)}}}});
  http->on("POST", "/gw/oauthentry/mzv.shop.admin/1.0.0/update").json({{"response", {{"is_success", "yes"}}}});
  http->on("POST", "/gw/oauthentry/mzv.shop.admin/1.0.0/delete").json({{"response", {{"is_success", 0}}}});
  std::optional<MZAdminModel> added;
  // Each flag starts as the opposite of what is expected, so a completion that never runs makes
  // the test fail.
  bool updated = false, deleted = true;
  MZAdminService::addAdmin("139", 2, {[&](platform::Result<MZAdminModel> m) { if (m) added = *m; }, "add"});
  MZAdminService::updateAdminWithId("6", 1, {[&](platform::Result<bool> f) { updated = f.valueOr(false); }, "update"});
  MZAdminService::deleteAdminWithId("6", {[&](platform::Result<bool> f) { deleted = f.valueOr(false); }, "delete"});
  mztest::settle();
  EXPECT_EQ(added->account_id, 6);
  EXPECT_TRUE(updated);
  EXPECT_FALSE(deleted);
  const auto add = requestsTo("/gw/oauthentry/mzv.shop.admin/1.0.0/add").at(0).parameters();
  // 42 is the id that signIn() stores together with the nickname; the caller does not pass it.
  EXPECT_EQ(add.at("operator_id"), "42");
  EXPECT_EQ(add.at("account"), "139");
  EXPECT_EQ(add.at("level"), "2");
  const auto update = requestsTo("/gw/oauthentry/mzv.shop.admin/1.0.0/update").at(0).parameters();
  EXPECT_EQ(update.at("account_id"), "6");
  EXPECT_EQ(update.at("level"), "1");
}

// Mapping goes in order and ends at the first record that fails. With records 1, 2, a broken 3 and
// a good 4, the caller gets two admins and an error, and record 4 is not reached.
TEST_F(AccountTest, StaffListStopsAtTheFirstBrokenRecord) {
  json third = admin(3);
  third.erase("creater");
  struct Case {
    const char* name;
    json reply;
    std::size_t mapped;
    bool error;
  };
  const std::vector<Case> cases = {
      {"all good", {{"response", {{"admins", {admin(1), admin(2)}}}}}, 2, false},
      {"third lacks creater", {{"response", {{"admins", {admin(1), admin(2), third, admin(4)}}}}}, 2, true},
      // A reply without its list is no shop without staff.
      {"no admins", {{"response", json::object()}}, 0, true},
      {"admins null", {{"response", {{"admins", nullptr}}}}, 0, true},
      {"an empty list", {{"response", {{"admins", json::array()}}}}, 0, false},
      {"admins not a list", {{"response", {{"admins", "none"}}}}, 0, true},
      {"request error", {{"error_response", {{"code", 40010}, {"msg", "x"}}}}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", "/gw/oauthentry/mzv.shop.admins/1.0.0/get").json(c.reply);
    std::vector<MZAdminModel> admins;
    std::optional<Error> error;
    int calls = 0;
    MZAdminService::getAdminListWithBlock({[&](platform::Result<MZAdminList> list) {
                                             ++calls;
                                             if (list) admins = list->admins;
                                             // An error can come from two places: from a failed
                                             // result, or from brokenRecord inside a successful
                                             // one that still holds the admins mapped before it.
                                             error = list ? list->brokenRecord : std::optional(list.error());
                                           },
                                           "list"});
    mztest::settle();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(admins.size(), c.mapped);
    EXPECT_EQ(error.has_value(), c.error);
    MZTokenLife::sessionEnded();
  }
}

}  // namespace
