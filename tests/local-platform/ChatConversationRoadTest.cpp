// The conversation's calls against the local platform: the quick replies' list, changes since a
// time (deletions included), add, change and delete.
#include <algorithm>

#include "chat/MZQuickReplyService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using Replies = MZQuickReplyService::Replies;

// The steps build on each other: the first read supplies the time mark and the rows to edit, and
// the three edits touch three different replies, so both later lists have an exact expected size.
TEST_F(LocalPlatformTest, QuickRepliesSyncThroughTheChatBackEnd) {
  signIn();
  choose(11);
  auto whole = await<Replies>([](auto done) { MZQuickReplyService::getReplyListWithLastTime(std::nullopt, std::move(done)); });
  ASSERT_TRUE(whole) << whole.error();
  ASSERT_EQ(whole->size(), 3u);
  // The newest updated_time among the replies read becomes the starting point for the later
  // request for changes.
  std::int64_t mark = 0;
  for (const auto& r : *whole) mark = std::max(mark, r.updated_time);

  ASSERT_TRUE(await<void>([](auto done) { MZQuickReplyService::addReply(std::string("稍等，我帮您查一下"), std::move(done)); }));
  // Editing a copy carries the reply's id and other fields into the update and leaves the first
  // list as it was read.
  QuickReplyModel changed = whole->at(0);
  changed.content = "您好，有什么可以帮您？";
  ASSERT_TRUE(await<void>([&](auto done) { MZQuickReplyService::updateReply(changed, std::move(done)); }));
  ASSERT_TRUE(await<void>([&](auto done) { MZQuickReplyService::deleteReply(whole->at(1).replyId, std::move(done)); }));

  // One reply added, one changed and one deleted make three; the third original reply was not
  // touched and must stay out.
  auto changes = await<Replies>([&](auto done) { MZQuickReplyService::getReplyListWithLastTime(mark, std::move(done)); });
  ASSERT_TRUE(changes) << changes.error();
  ASSERT_EQ(changes->size(), 3u) << "the added, the changed and the deleted reply";
  int deleted = 0;
  for (const auto& r : *changes) {
    // The comparison is strict, so an edit stamped with the same time as the mark fails here.
    EXPECT_GT(r.updated_time, mark);
    if (r.isDelete) ++deleted;
  }
  EXPECT_EQ(deleted, 1);

  auto after = await<Replies>([](auto done) { MZQuickReplyService::getReplyListWithLastTime(std::nullopt, std::move(done)); });
  ASSERT_TRUE(after);
  // Three at the start, plus one added, minus one deleted, gives three again.
  EXPECT_EQ(after->size(), 3u) << "the whole list leaves the deleted reply out";
  EXPECT_EQ(after->front().content, "稍等，我帮您查一下") << "the whole list comes newest first";
  // Comparing with > demands descending creation times but lets equal neighbours pass.
  EXPECT_TRUE(std::is_sorted(after->begin(), after->end(),
                             [](const QuickReplyModel& a, const QuickReplyModel& b) { return a.created_time > b.created_time; }));

  auto missing = await<void>([](auto done) { MZQuickReplyService::deleteReply(999, std::move(done)); });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "快捷回复不存在");
}

}  // namespace
}  // namespace lptest
