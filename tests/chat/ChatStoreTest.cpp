/*
 * Exercises the local chat store through its own calls: message pages, conversation lists,
 * customers and admin lists. The fixture helpers start a store operation, let mztest::settle() run
 * the pending work and hand back what the completion delivered, so a test body reads in order. The
 * message tests turn on the coherence mark: saving leaves 2 on the row where a run of consecutive
 * messages ends and 0 on rows joined to the next older one, and a read stops at the first 2. The
 * status that one save returns goes into the next save to join the two pages. Rows belong to the
 * shop that is signed in, so several tests call signIn to change shops and then look at the same
 * uids again.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "chat/CoreDataManagerChatAdmin.h"
#include "chat/CoreDataManagerMessage.h"
#include "service/CoreDataManager.h"
#include "chat/CoreDataManagerUser.h"
#include "chat/MZChat.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/UserMessage.h"
#include "platform/store/FetchRequest.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using nlohmann::json;
using platform::Predicate;

// Time and text follow from the id, so a higher id is also later: id 50 gets created_time
// 1767225650 and the content "message 50", which a test compares after reading back. The sum has
// to fit 32 bits, which small test ids do.
MZSocketMessageModel chatRow(const std::string& uid, std::int64_t mId) {
  MZSocketMessageModel row;
  row.uid = uid;
  row.m_id = mId;
  row.created_time = static_cast<std::int32_t>(1767225600 + mId);
  row.content = "message " + std::to_string(mId);
  row.message_type = "text";
  row.transmit = "in";
  return row;
}

// Rows newest first, as the back end pages them.
std::vector<MZSocketMessageModel> page(const std::string& uid, std::vector<std::int64_t> ids) {
  // The ids are taken in the order given and not sorted, so the caller decides which row is last;
  // one test passes 25, 26, 24 on purpose.
  std::vector<MZSocketMessageModel> rows;
  for (auto id : ids) rows.push_back(chatRow(uid, id));
  return rows;
}

class ChatStoreTest : public chattest::ChatTest {
 protected:
  // m_id to coherence of the current shop's stored messages of a conversation.
  std::map<std::int64_t, std::int64_t> coherences(const std::string& uid) {
    // Keyed by m_id, so the comparison does not depend on the order of the fetch. Two rows with
    // the same id would fall into one entry, and the later one would win.
    std::map<std::int64_t, std::int64_t> out;
    auto context = MZChatStoreSupport::newContext();
    context->performAndWait([&] {
      // The shop is part of the condition because the same uid and m_id can be stored under two
      // shops; with the uid alone their rows would mix.
      for (const auto& row : MZChatStoreSupport::fetch(
               *context, {MZChat::kEntityName,
                          Predicate::allOf({Predicate::equal("uid", uid),
                                            Predicate::equal("team_id", MZChatStoreSupport::currentTeamId())}),
                          {},
                          std::nullopt})) {
        out[MZChatStoreSupport::integerOf(*row, "m_id")] = MZChatStoreSupport::integerOf(*row, "coherence");
      }
    });
    return out;
  }

  // Returns the status of the saved page for use in the next save. Without a status the page is
  // saved as a run that is not joined to an earlier page.
  MZMessageStatus save(const std::vector<MZSocketMessageModel>& rows, std::optional<MZMessageStatus> status = std::nullopt) {
    MZMessageStatus result;
    int calls = 0;
    CoreDataManagerMessage::saveMessageArray(rows, status, {[&](platform::Result<MZMessageStatus> s) {
                                                               // ASSERT leaves the lambda, not save: on an error
                                                               // calls stays 0, so the count below fails too and
                                                               // the caller gets a default status.
                                                               ASSERT_TRUE(s) << s.error();
                                                               result = *s;
                                                               ++calls;
                                                             },
                                                             "save page"});
    mztest::settle();
    // Exactly one answer is expected, so save must not be given an empty page, for which the
    // completion does not run.
    EXPECT_EQ(calls, 1);
    return result;
  }

  struct Read {
    std::vector<std::int64_t> ids;
    // No test expects -1, so a read that was not answered or that failed cannot pass for one that
    // reported 0.
    std::int32_t coherence = -1;
  };
  static Read readOf(const platform::Result<CoreDataManagerMessage::Page>& page) {
    Read read;
    EXPECT_TRUE(page) << page.error();
    // EXPECT_TRUE records the failure but carries on, so this return is what keeps the loop from
    // using a page that is not there.
    if (!page) return read;
    for (auto& r : page->data) read.ids.push_back(r->m_id);
    read.coherence = static_cast<std::int32_t>(page->coherence);
    return read;
  }
  // The offset counts stored rows from the newest: with 40, 39, 38 on top, offset 1 and limit 1
  // give 39. The completion writes to a local by reference, so settle has to run before the
  // return.
  Read byOffset(std::int32_t offset, std::int32_t limit, const std::string& uid) {
    Read read;
    CoreDataManagerMessage::readHistoryMessagesConcurrencyWithOffset(
        offset, limit, uid, {[&](platform::Result<CoreDataManagerMessage::Page> page) { read = readOf(page); }, "read"});
    mztest::settle();
    return read;
  }
  // The id itself is left out and only older rows are read: from 20 with limit 1 the answer is 19.
  // To include the newest row, pass an id above it.
  Read byMessageId(std::int64_t mId, std::int32_t limit, const std::string& uid) {
    Read read;
    CoreDataManagerMessage::readHistoryMessagesConcurrencyWithMessageId(
        mId, limit, uid, {[&](platform::Result<CoreDataManagerMessage::Page> page) { read = readOf(page); }, "read"});
    mztest::settle();
    return read;
  }
};

using Ids = std::vector<std::int64_t>;
using Coherences = std::map<std::int64_t, std::int64_t>;

// Follows the boundary mark as pages are added below, over and inside a stored run. The saves
// build on each other, so their order matters.
TEST_F(ChatStoreTest, PagesBecomeRunsThatJoinAtTheirBoundaries) {
  // Nothing older than 28 is known yet, so 28 gets the 2 while 30 and 29 are joined downwards with
  // 0.
  auto first = save(page("u", {30, 29, 28}));
  EXPECT_EQ(coherences("u"), (Coherences{{28, 2}, {29, 0}, {30, 0}}));
  EXPECT_EQ(first.m_id, 28);
  EXPECT_EQ(first.uid, "u");
  EXPECT_EQ(first.coherence, 2);

  // The status of the first page names row 28. Passing it on turns the 2 on 28 into 0, and 26, now
  // the oldest of the run, takes the mark.
  auto second = save(page("u", {27, 26}), first);
  EXPECT_EQ(coherences("u"), (Coherences{{26, 2}, {27, 0}, {28, 0}, {29, 0}, {30, 0}}));
  EXPECT_EQ(second.coherence, 2);
  EXPECT_EQ(byOffset(0, 10, "u").ids, (Ids{30, 29, 28, 27, 26})) << "a read from the top walks across both pages";

  // A page whose middle holds a stored boundary joins over it; its last row, stored already, keeps
  // its mark and reports it.
  auto overlapping = save(page("u", {25, 26, 24}));
  // Row 26 ended the run until now. The new page goes on to 24, so 26 becomes 0 and 24 carries the
  // 2.
  EXPECT_EQ(coherences("u").at(26), 0);
  EXPECT_EQ(overlapping.coherence, 2);
  auto endingOnStored = save(page("u", {27, 28}));
  // The status describes the last row by its place in the page, not the lowest id: for 27, 28 it
  // names 28.
  EXPECT_EQ(endingOnStored.m_id, 28);
  EXPECT_EQ(endingOnStored.coherence, 0);

  // A page of one row is its own oldest row and so gets the boundary mark.
  EXPECT_EQ(save(page("v", {1})).coherence, 2);
  int calls = 0;
  // Called directly because the save helper demands exactly one answer, and here none may come.
  CoreDataManagerMessage::saveMessageArray({}, std::nullopt, {[&](auto) { ++calls; }, "empty page"});
  mztest::settle();
  EXPECT_EQ(calls, 0) << "an empty page does nothing";
}

// Stores two runs, 40 to 38 and 20 to 18, and checks for both kinds of read where they end and
// which coherence they report.
TEST_F(ChatStoreTest, ReadsStopAtTheFirstBoundary) {
  save(page("u", {40, 39, 38}));  // 38 is a boundary
  save(page("u", {20, 19, 18}));  // a run with a gap after 38
  struct Case {
    const char* name;
    bool byId;
    std::int64_t from;
    std::int32_t limit;
    Ids ids;
    std::int32_t coherence;
  };
  // A boundary among the skipped rows does not stop an offset read: offset 3 passes over 40, 39
  // and 38 and starts at 20. Coherence 0 means the last row is joined to an older one, 2 that it
  // is a boundary, and 3 comes with an empty answer when no older row is stored.
  const std::vector<Case> cases = {
      {"offset read ends with the boundary", false, 0, 10, {40, 39, 38}, 2},
      {"offset read skips rows", false, 1, 1, {39}, 0},
      {"offset read within the next run", false, 3, 10, {20, 19, 18}, 2},
      {"id read with a boundary inside stops there", true, 41, 10, {40, 39, 38}, 2},
      {"id read of a full page", true, 20, 1, {19}, 0},
      {"id read of fewer rows without a boundary", true, 41, 10, {40, 39, 38}, 2},
      {"id read of nothing older", true, 18, 10, {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = c.byId ? byMessageId(c.from, c.limit, "u") : byOffset(static_cast<std::int32_t>(c.from), c.limit, "u");
    EXPECT_EQ(read.ids, c.ids);
    EXPECT_EQ(read.coherence, c.coherence);
  }
  // Even with a status whose id and coherence are 0, the oldest row of the page, 2, ends up as a
  // boundary, as the next read shows.
  save(page("w", {5, 4, 3, 2}), MZMessageStatus{0, "w", 0});
  auto fewer = byMessageId(5, 10, "w");
  EXPECT_EQ(fewer.ids, (Ids{4, 3, 2}));
  EXPECT_EQ(fewer.coherence, 2) << "a gap below the oldest row is not shown as the end of history";
  // The limit ends this read at row 3, which is joined to the stored row 2, so it reports 0 rather
  // than 2.
  auto fewerWithoutBoundary = byMessageId(4, 1, "w");
  EXPECT_EQ(fewerWithoutBoundary.coherence, 0);
}

// Covers saving one message at a time: a repeated save, the items of a news message, and the same
// message under two shops.
TEST_F(ChatStoreTest, SingleMessagesNewsItemsAndShops) {
  auto news = std::make_shared<MZSocketMessageModel>(chatRow("u", 50));
  news->message_type = "news";
  // The items arrive with ids 7 and "3", one a number and one a string. They are read back in
  // ascending order with both ids as numbers.
  news->news_list = {json{{"id", 7}, {"title", "b"}, {"url", "http://b"}}, json{{"id", "3"}, {"title", "a"}, {"data_id", 9}}};
  CoreDataManagerMessage::saveMessage(news);
  mztest::settle();
  EXPECT_EQ(coherences("u"), (Coherences{{50, 2}})) << "a single message is a run of its own";

  // Same uid and m_id with other content, so a second save that overwrote the row would show in
  // the text.
  auto changed = std::make_shared<MZSocketMessageModel>(*news);
  changed->content = "changed";
  CoreDataManagerMessage::saveMessage(changed);
  mztest::settle();
  // This read returns its result directly instead of through a completion, so no settle is needed
  // after it.
  auto stored = CoreDataManagerMessage::readHistoryMessages(0, 10);
  ASSERT_TRUE(stored) << stored.error();
  const auto& read = *stored;
  ASSERT_EQ(read.data.size(), 1u);
  EXPECT_EQ(read.coherence, 2u);
  EXPECT_EQ(read.data[0]->content, "message 50") << "a stored message is not saved again";
  ASSERT_EQ(read.data[0]->news_list.size(), 2u);
  // The whole object is compared, so an item saved without a url must not come back with an empty
  // one added.
  EXPECT_EQ(read.data[0]->news_list[0], json({{"id", 3}, {"title", "a"}, {"data_id", 9}}));
  EXPECT_EQ(read.data[0]->news_list[1]["id"], 7);

  // From here on shop 8 is current. Its message 50 must be stored although shop 7 already has one
  // with the same uid and id.
  signIn("tok", 8);
  CoreDataManagerMessage::saveMessage(std::make_shared<MZSocketMessageModel>(chatRow("u", 50)));
  mztest::settle();
  EXPECT_EQ(coherences("u").size(), 1u);
  EXPECT_EQ(byOffset(0, 10, "u").ids, Ids{50});
  signIn("tok", chattest::kShop);
  EXPECT_EQ(byOffset(0, 10, "u").ids, Ids{50}) << "the same id and uid under two shops are two messages";
}

// Pages are read as values, without the store's objects: a news message among them still brings
// its items, a read without the store answers the store's error, never an empty page, and neither
// answers before the caller's turn of the main loop is over.
TEST_F(ChatStoreTest, PagesReadAsValuesKeepNewsItemsAndAnswerTheStoresError) {
  // Only the middle row, 11, is a news message. Its items go in as 2, 1 and are expected back as
  // 1, 2.
  auto rows = page("v", {12, 11, 10});
  rows[1].message_type = "news";
  rows[1].news_list = {json{{"id", 2}, {"title", "b"}}, json{{"id", 1}, {"title", "a"}}};
  save(rows);
  auto read = [](bool byId) {
    // The optional keeps "not answered yet" apart from "answered with an error", which the Result
    // inside it reports.
    std::optional<platform::Result<CoreDataManagerMessage::Page>> answer;
    auto done = platform::Completion<platform::Result<CoreDataManagerMessage::Page>>(
        [&](platform::Result<CoreDataManagerMessage::Page> p) { answer = std::move(p); }, "read");
    // 13 is one above the newest row, so both ways of reading cover the same three rows and can
    // share the checks below.
    if (byId) {
      CoreDataManagerMessage::readHistoryMessagesConcurrencyWithMessageId(13, 10, "v", std::move(done));
    } else {
      CoreDataManagerMessage::readHistoryMessagesConcurrencyWithOffset(0, 10, "v", std::move(done));
    }
    // Read on the calling thread or not, a page is answered in a later turn of the main loop.
    EXPECT_FALSE(answer.has_value()) << "answered before the caller's turn ended";
    mztest::settle();
    return answer;
  };
  for (const bool byId : {false, true}) {
    SCOPED_TRACE(byId ? "by message id" : "by offset");
    const auto answer = read(byId);
    // Both layers are tested before the page is used: first that an answer came, then that it is
    // not an error.
    ASSERT_TRUE(answer && *answer) << (answer ? answer->error().describe() : "not answered");
    const auto& page = **answer;
    ASSERT_EQ(page.data.size(), 3u);
    EXPECT_EQ(page.coherence, 2u) << "the oldest is the run's boundary";
    EXPECT_EQ(page.data[1]->news_list, (std::vector<json>{json{{"id", 1}, {"title", "a"}}, json{{"id", 2}, {"title", "b"}}}));
    // Row 12 is a plain text message, so items attached to the wrong row would show here.
    EXPECT_TRUE(page.data[0]->news_list.empty());
  }

  // Done last, because from this point the test has no store to read from.
  CoreDataManager::sharedInstance()->persistentStoreCoordinator()->removePersistentStore();
  for (const bool byId : {false, true}) {
    SCOPED_TRACE(byId ? "by message id, no store" : "by offset, no store");
    const auto answer = read(byId);
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    EXPECT_NE(answer->error().describe().find("the store is not open"), std::string::npos) << answer->error();
  }
}

// Starts with is_new set and a menu name, so the tests can see the flag being cleared and the name
// being dropped by list 1.
MZUserMessageModel conversation(const std::string& uid, std::int64_t mId) {
  MZUserMessageModel m;
  m.uid = uid;
  m.m_id = mId;
  m.nickname = "n" + uid;
  m.content = "c";
  m.type = "own";
  m.is_new = true;
  m.menu_name = "menu";
  return m;
}

// A save replaces the rows of one list number in one shop. The other list and the other shop must
// come through unchanged.
TEST_F(ChatStoreTest, ConversationListsArePerShopAndListNumber) {
  CoreDataManagerUser::saveMessageArray({conversation("a", 1), conversation("b", 3)}, 0);
  CoreDataManagerUser::saveMessageArray({conversation("c", 2)}, 1);
  // The shop changes before anything has settled, so finding "a" and "b" under shop 7 later also
  // shows that a save belongs to the shop that was current when it was called.
  signIn("tok", 8);
  CoreDataManagerUser::saveMessageArray({conversation("d", 9)}, 1);
  mztest::settle();
  signIn("tok", chattest::kShop);
  CoreDataManagerUser::saveMessageArray({conversation("e", 5)}, 1);  // replaces "c" only
  mztest::settle();

  std::vector<std::string> list0, list1;
  CoreDataManagerUser::readUserMessageWithLimit(10, 0, {[&](auto rows) {
                                                  ASSERT_TRUE(rows) << rows.error();
                                                  for (auto& r : *rows) list0.push_back(r->uid);
                                                },
                                                "list 0"});
  CoreDataManagerUser::readUserMessageWithLimit(1, 1, {[&](auto rows) {
                                                 ASSERT_TRUE(rows) << rows.error();
                                                 for (auto& r : *rows) {
                                                   list1.push_back(r->uid);
                                                   EXPECT_FALSE(r->menu_name) << "this list keeps no menu name";
                                                   EXPECT_EQ(r->is_new, true);
                                                 }
                                               },
                                               "list 1"});
  mztest::settle();
  // "b" has m_id 3 and "a" has 1, so "b" comes first although it was saved second.
  EXPECT_EQ(list0, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(list1, (std::vector<std::string>{"e"}));

  // Clears is_new on "b". It is settled before the next calls so that the operations do not
  // overlap.
  CoreDataManagerUser::updateMessageStatus("b");
  mztest::settle();
  CoreDataManagerUser::updateMessage("a", "new text");
  CoreDataManagerUser::deleteUserMessage("d");  // another shop's row: the first with the uid
  // No conversation has this uid, and the call must neither fail nor add a row.
  CoreDataManagerUser::updateMessage("nobody", "x");
  mztest::settle();
  std::map<std::string, std::shared_ptr<MZUserMessageModel>> byUid;
  // Limit 0 sets no limit, so both rows of list 0 arrive.
  CoreDataManagerUser::readUserMessageWithLimit(0, 0, {[&](auto rows) {
                                                 ASSERT_TRUE(rows) << rows.error();
                                                 for (auto& r : *rows) byUid[r->uid] = r;
                                               },
                                               "list 0"});
  mztest::settle();
  EXPECT_EQ(byUid.at("b")->is_new, false);
  EXPECT_EQ(byUid.at("a")->content, "new text");
  signIn("tok", 8);
  // Starts at a value the test does not expect, so a completion that did not run cannot look like
  // an empty list.
  std::size_t otherShop = 99;
  CoreDataManagerUser::readUserMessageWithLimit(0, 1, {[&](auto rows) { otherShop = rows.valueOr({}).size(); }, "other"});
  mztest::settle();
  EXPECT_EQ(otherShop, 0u);
}

// The follow times are 100, 101 and 102, so u2 is expected first and u0 last.
TEST_F(ChatStoreTest, CustomersOfTheShopNewestFollowFirst) {
  std::vector<MZUserModel> users(3);
  for (int i = 0; i < 3; ++i) {
    users[i].uid = "u" + std::to_string(i);
    users[i].follow_time = 100 + i;
    users[i].admin_id = 4;
    users[i].type = "own";
    users[i].register_type = "weixin";
  }
  CoreDataManagerUser::saveUserArray(users);
  mztest::settle();  // each operation has a context of its own: they may run side by side
  // The row must match both admin and uid. All users were saved with admin 4, so u1 changes its
  // type and the call for u2 with admin 5 changes nothing.
  CoreDataManagerUser::saveUserWithAdmin(4, "u1", "other");
  CoreDataManagerUser::saveUserWithAdmin(5, "u2", "other");  // another admin: no match
  mztest::settle();
  std::vector<std::shared_ptr<MZUserModel>> read;
  CoreDataManagerUser::readUserWithLimit(0, {[&](auto rows) { read = rows.valueOr({}); }, "customers"});
  mztest::settle();
  ASSERT_EQ(read.size(), 3u) << "limit 0 reads all";
  EXPECT_EQ(read[0]->uid, "u2");
  EXPECT_EQ(read[1]->type, "other");
  EXPECT_EQ(read[0]->type, "own");
  EXPECT_EQ(read[0]->register_type, "weixin");
  CoreDataManagerUser::readUserWithLimit(1, {[&](auto rows) { read = rows.valueOr({}); }, "customers"});
  mztest::settle();
  EXPECT_EQ(read.size(), 1u);
}

MZChatAdmin admin(std::int32_t id, const std::string& nickname) {
  MZChatAdmin a;
  a.admin_id = id;
  a.nickname = nickname;
  a.online = 1;
  return a;
}

// Keeps the order of the list, so comparing the result checks the order of the admins as well as
// their ids.
std::vector<std::int32_t> ids(const std::vector<MZChatAdmin>& admins) {
  std::vector<std::int32_t> out;
  for (auto& a : admins) out.push_back(a.admin_id);
  return out;
}

TEST_F(ChatStoreTest, AdminListsKeepTheirOrderPerShopAndConversation) {
  // Settles before returning, because the completion fills a local by reference. An error becomes
  // an empty list, which the check with an unknown key relies on.
  auto read = [&](std::optional<Predicate> where, const char* entity) {
    std::vector<MZChatAdmin> got;
    CoreDataManagerChatAdmin::readChatAdminWhere(where, entity, {[&](auto admins) { got = admins.valueOr({}); }, "admins"});
    mztest::settle();
    return got;
  };
  // The quotes would end a string early if the uid were pasted into query text, and the admins of
  // "other" could then match as well.
  const std::string quoted = "u' OR '1'='1";
  // The order 3, 1, 2 is sorted neither by id nor by nickname, so getting it back shows that the
  // place in the list is stored.
  CoreDataManagerChatAdmin::saveAdminArray({admin(3, "C"), admin(1, "A"), admin(2, "B")});
  CoreDataManagerChatAdmin::saveFanAdminArray(std::vector<MZChatAdmin>{admin(5, "E")}, quoted);
  CoreDataManagerChatAdmin::saveFanAdminArray(std::vector<MZChatAdmin>{admin(6, "F"), admin(7, "G")}, "other");
  mztest::settle();
  EXPECT_EQ(ids(read(std::nullopt, "ChatAdmin")), (std::vector<std::int32_t>{3, 1, 2}));
  EXPECT_EQ(ids(read(CoreDataManagerChatAdmin::conversation(quoted), "ChatFanAdmin")), (std::vector<std::int32_t>{5}))
      << "the uid is a bound value, never query text";
  // Without a condition the read covers all conversations of the current shop: admin 5 of one, and
  // 6 and 7 of the other.
  EXPECT_EQ(read(std::nullopt, "ChatFanAdmin").size(), 3u);
  EXPECT_TRUE(read(Predicate::equal("no_such_key", 1), "ChatFanAdmin").empty()) << "a condition that does not fit reads nothing";

  signIn("tok", 8);
  EXPECT_TRUE(read(std::nullopt, "ChatAdmin").empty()) << "each shop has its own list";
  // Same uid as in shop 7 but another shop, so this save must not replace admins 6 and 7 there.
  CoreDataManagerChatAdmin::saveFanAdminArray(std::vector<MZChatAdmin>{admin(9, "I")}, "other");
  mztest::settle();
  signIn("tok", chattest::kShop);
  EXPECT_EQ(ids(read(CoreDataManagerChatAdmin::conversation("other"), "ChatFanAdmin")), (std::vector<std::int32_t>{6, 7}));

  // Saving no list at all empties the list of this conversation.
  CoreDataManagerChatAdmin::saveFanAdminArray(std::nullopt, quoted);
  mztest::settle();
  EXPECT_TRUE(read(CoreDataManagerChatAdmin::conversation(quoted), "ChatFanAdmin").empty());
}

// Appending first closes the gaps in the stored places and then goes on counting from the last
// one.
TEST_F(ChatStoreTest, AppendedAdminsFollowARenumberedList) {
  // Stored with gaps in their places, as older builds left them.
  auto context = MZChatStoreSupport::newContext();
  context->performAndWait([&] {
    // Pairs of admin id and place: the places 2, 5 and 9 become 1, 2 and 3 in the same order.
    for (auto [id, index] : std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}, {2, 5}, {3, 9}}) {
      auto row = context->insertNewObject("ChatFanAdmin");
      ASSERT_TRUE(row);
      ASSERT_TRUE((*row)->setValues({{"team_id", chattest::kShop}, {"uid", "u"}, {"admin_id", id}, {"index", index}}));
    }
    ASSERT_TRUE(context->save());
  });
  // Admin 4 gets place 4 and admin 1 place 5. Admin 1 is already in the list, and appending does
  // not filter out repeats.
  CoreDataManagerChatAdmin::insertFanAdminArray({admin(4, "D"), admin(1, "A")}, "u");
  mztest::settle();
  // Each place holds a list of ids, so two rows sharing a place would show up instead of one
  // hiding the other.
  std::map<std::int64_t, std::vector<std::int64_t>> indexes;  // index -> admin ids
  auto check = MZChatStoreSupport::newContext();
  check->performAndWait([&] {
    for (const auto& row : MZChatStoreSupport::fetch(*check, {"ChatFanAdmin", Predicate::equal("uid", "u"), {}, std::nullopt})) {
      indexes[MZChatStoreSupport::integerOf(*row, "index")].push_back(MZChatStoreSupport::integerOf(*row, "admin_id"));
    }
  });
  EXPECT_EQ(indexes, (std::map<std::int64_t, std::vector<std::int64_t>>{{1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}, {5, {1}}}));
}

}  // namespace

namespace {

// The chat screen's use of the store under random operations, against the history the back end
// holds (ids 1 to `top`, growing): pages fetched newest first and joined by their status, reads
// from the top and from an id. Whatever happens, rows that a read hands out as one stretch must be
// consecutive messages: a gap is never shown as continuous history.
TEST_F(ChatStoreTest, RandomPagingNeverShowsAGapAsContinuousHistory) {
  // The seed differs from run to run and is part of each failure message. To repeat a failing run,
  // put the reported seed here.
  const auto seed = static_cast<unsigned>(std::random_device{}());
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

  std::int64_t top = 40;
  std::optional<MZMessageStatus> olderFrom;  // where the last saved page ended
  for (int step = 0; step < 120; ++step) {
    SCOPED_TRACE(step);
    // Draws 0 to 4, and both 3 and 4 fall to the default, so about two steps in five are reads.
    switch (uniform(0, 4)) {
      // Nothing is stored here. Growth alone lets a later newest page begin far above the stored
      // rows and leave a gap under it.
      case 0:  // new messages arrive on the server
        top += uniform(1, 15);
        break;
      case 1: {  // the newest page, as a chat screen opening
        std::vector<std::int64_t> ids;
        // The length is drawn again on each pass, and the page ends once a draw is no larger than
        // the number of rows taken. The first pass always holds, so save gets at least one row;
        // the max keeps ids from going below 1.
        for (std::int64_t id = top; id > std::max<std::int64_t>(0, top - uniform(1, 12)); --id) ids.push_back(id);
        // Saved without a status, so the page is not claimed to continue the one saved before it.
        olderFrom = save(page("r", ids));
        break;
      }
      case 2: {  // the next older page, joined to where the last one ended
        // Leaves the switch and not the loop: the step does nothing when no page was saved yet or
        // when message 1, the start of history, is reached.
        if (!olderFrom || olderFrom->m_id <= 1) break;
        std::vector<std::int64_t> ids;
        for (std::int64_t id = olderFrom->m_id - 1; id > std::max<std::int64_t>(0, olderFrom->m_id - 1 - uniform(1, 12)); --id) {
          ids.push_back(id);
        }
        // The page starts at the id just below the one in the status, so joining the two is right.
        // The new status then becomes the starting point for the next older page.
        olderFrom = save(page("r", ids), olderFrom);
        break;
      }
      default: {  // the screen reads
        // Limits up to the whole history, so that reads reach the oldest stored rows too.
        const int limit = uniform(1, static_cast<int>(top));
        // Since an id read leaves out the id itself, top + 1 is the highest start that makes
        // sense; it includes the newest message.
        auto read = uniform(0, 1) ? byOffset(uniform(0, 5), limit, "r")
                                  : byMessageId(uniform(1, static_cast<int>(top) + 1), limit, "r");
        // Starts with the second row, so an empty or one-row read passes. For 30, 29, 27 the check
        // fails at 27, because 28 was due.
        for (std::size_t i = 1; i < read.ids.size(); ++i) {
          ASSERT_EQ(read.ids[i], read.ids[i - 1] - 1) << "rows " << read.ids[i - 1] << " and " << read.ids[i]
                                                      << " were handed out as one stretch";
        }
      }
    }
  }
}

}  // namespace
