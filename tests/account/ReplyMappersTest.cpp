/*
 * Feeds stored JSON replies to the static mappers of the account services and checks the typed
 * results, without a network call. Each mapper returns a value or an error, so a test first
 * asserts which one it got and then reads fields. The cases cover whole replies, replies that lack
 * their record, and ids or times that arrive as another JSON type than the result holds.
 */
#include <gtest/gtest.h>

#include "account/MZAdminService.h"
#include "account/MZTeamService.h"
#include "account/PLIdentifyingCodeService.h"
#include "account/PLLoginService.h"
#include "account/PLRegisterService.h"
#include "platform/foundation/Files.h"

namespace {

using nlohmann::json;

// An unreadable file fails the expectation with its name and yields a null json, so the mapper
// under test still gets a value.
json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? json::parse(*bytes) : json();
}

TEST(AccountReplyMappers, AdminRecord) {
  auto admin = MZAdminService::adminFromReply(fixture("admin-get-ok.json"));
  ASSERT_TRUE(admin) << admin.error();
  EXPECT_EQ(admin->account_id, 5);
  EXPECT_EQ(admin->qq, "还没有QQ");
  auto none = MZAdminService::adminFromReply(fixture("admin-get-without-record.json"));
  ASSERT_FALSE(none) << "a reply without the record is no admin";
  EXPECT_EQ(none.error().domain, platform::kJsonMappingDomain);
}

// One broken record does not fail the list: the record before it is kept, and the error names the
// position counted from 0, so admins[1] is the second.
TEST(AccountReplyMappers, StaffListNamesItsFirstBrokenRecord) {
  auto staff = MZAdminService::adminsFromReply(fixture("admins-second-without-level.json"));
  ASSERT_TRUE(staff) << staff.error();
  ASSERT_EQ(staff->admins.size(), 1u);
  ASSERT_TRUE(staff->brokenRecord);
  EXPECT_NE(staff->brokenRecord->describe().find("admins[1]"), std::string::npos) << staff->brokenRecord->describe();
}

TEST(AccountReplyMappers, NewShopId) {
  auto id = MZTeamService::createdTeamIdFromReply(fixture("shop-created-id-as-text.json"));
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(*id, "9876");
  EXPECT_FALSE(MZTeamService::createdTeamIdFromReply(json{{"response", json::object()}}));
}

TEST(AccountReplyMappers, TokensNewAccountAndServerTime) {
  auto tokens = PLLoginService::tokensFromReply(fixture("token-get-ok.json"));
  ASSERT_TRUE(tokens) << tokens.error();
  EXPECT_EQ(tokens->refresh_token, "r-1");
  EXPECT_EQ(tokens->expires_in, 7200);
  // The token reply has no "response" wrapper: a wrapped one lacks the tokens.
  EXPECT_FALSE(PLLoginService::tokensFromReply(json{{"response", fixture("token-get-ok.json")}}));

  // The fixture holds the id as a number, while the entity holds text.
  auto account = PLRegisterService::accountFromReply(fixture("register-id-as-number.json"));
  ASSERT_TRUE(account) << account.error();
  EXPECT_EQ(account->admin_id, "3051");

  auto time = PLIdentifyingCodeService::responseFromReply(fixture("time-stamp-as-text.json"));
  ASSERT_TRUE(time);
  EXPECT_EQ(PLIdentifyingCodeService::stampFromResponse(*time), 1767225600);
  // A null response gives the stamp 0 rather than an error.
  EXPECT_EQ(PLIdentifyingCodeService::stampFromResponse(json()), 0);
}

}  // namespace
