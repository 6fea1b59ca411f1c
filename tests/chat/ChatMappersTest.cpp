/*
 * Hands stored JSON replies straight to the static mapping functions of the chat services, so
 * parsing is checked without HTTP or callbacks. Each test loads its replies through fixture() and
 * then looks at the Result or plain value that comes back. Failures are compared by error code,
 * not by message text.
 */
#include <gtest/gtest.h>

#include "chat/MZChatService.h"
#include "chat/MZConvertUIDService.h"
#include "chat/MZTeamFansService.h"
#include "platform/foundation/Files.h"
#include "service/PLServiceError.h"

namespace {

using nlohmann::json;

// A fixture that cannot be read is recorded as a failure and gives a null json instead of ending
// the test, because gtest's ASSERT macros cannot be used in a function that returns a value.
json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? json::parse(*bytes) : json();
}

TEST(ChatMappers, AdminLists) {
  auto admins = MZChatService::adminsFromReply(fixture("chat-admins-ok.json"));
  ASSERT_TRUE(admins) << admins.error();
  ASSERT_EQ(admins->size(), 2u);
  EXPECT_EQ(admins->at(1).admin_id, 7) << "numeric text is a number";
  EXPECT_EQ(admins->at(1).nickname, "李四");
  auto broken = MZChatService::adminsFromReply(fixture("chat-admins-entry-without-nickname.json"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, platform::kJsonMissingKey);
}

TEST(ChatMappers, WaitingCountIsZeroUnlessItFits) {
  struct Case {
    const char* fixture;
    std::int32_t count;
  };
  for (const auto& c : std::vector<Case>{{"wait-fans-count-as-text.json", 12}, {"wait-fans-count-out-of-range.json", 0}}) {
    SCOPED_TRACE(c.fixture);
    auto page = MZTeamFansService::waitingFromReply(fixture(c.fixture));
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->count, c.count);
  }
}

TEST(ChatMappers, ScalarsOfTheChatReplies) {
  auto uid = MZConvertUIDService::uidFromReply(fixture("fans-uid-number.json"));
  ASSERT_TRUE(uid) << uid.error();
  EXPECT_EQ(*uid, "4201");
  auto objectUid = MZConvertUIDService::uidFromReply(fixture("fans-uid-object.json"));
  ASSERT_FALSE(objectUid);
  EXPECT_EQ(objectUid.error().code, PLServiceError::kDownloadWithoutFile);
  // 3000000001 is past the signed 32-bit maximum of 2147483647, so the id has to come through as a
  // 64-bit number.
  EXPECT_EQ(MZChatService::sentIdFromReply(fixture("send-message-id-text.json")), 3000000001LL);
  // An object with no keys gives the id 0, not an error.
  EXPECT_EQ(MZChatService::sentIdFromReply(json::object()), 0);
  auto online = MZChatService::loggingStatusFromReply(fixture("logging-status-text.json"));
  ASSERT_TRUE(online);
  EXPECT_TRUE(*online);
}

}  // namespace
