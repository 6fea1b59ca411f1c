#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "chat/MZConversationList.h"

namespace {

using Row = MZConversationList::Row;
using Rows = MZConversationList::Rows;

Row conversation(const std::string& uid, std::int32_t time) {
  auto row = std::make_shared<MZUserMessageModel>();
  row->uid = uid;
  row->created_time = time;
  return row;
}

// Where a walk of the list finds `uid`: what the index must answer.
std::size_t walked(const MZConversationList& list, const std::string& uid) {
  const auto at = std::find_if(list.begin(), list.end(), [&](const Row& r) { return r && r->uid == uid; });
  return static_cast<std::size_t>(std::distance(list.begin(), at));
}

void changeAtRandom(std::size_t runLength);

void expectIndexAgrees(const MZConversationList& list, int uids, const std::string& step) {
  for (int u = 0; u < uids; ++u) {
    const auto uid = "c" + std::to_string(u);
    ASSERT_EQ(list.find(uid), walked(list, uid)) << uid << " after " << step;
    ASSERT_EQ(list.contains(uid), walked(list, uid) < list.size()) << uid << " after " << step;
  }
  // Each row's hash moves with it.
  MZConversationList::Keys hashed;
  for (const auto& row : list) hashed.push_back(MZListKeyHash(row->uid));
  ASSERT_EQ(list.keys(), hashed) << "after " << step;
}

// The index, the runs and the rows' hashes are kept by every change, whatever order they come in,
// including rows stamped earlier than the rows above them and rows of one time: a lookup answers what
// a walk of the list does, each row's hash is its own, and the places count the same across runs of
// any length.
TEST(ConversationList, EveryChangeKeepsTheIndexInStepWithTheList) {
  for (const std::size_t runLength : {2, 3, 8, 256}) {
    SCOPED_TRACE("runs of " + std::to_string(runLength));
    changeAtRandom(runLength);
    if (HasFatalFailure()) return;
  }
}

void changeAtRandom(std::size_t runLength) {
  std::mt19937 random(7);
  constexpr int kUids = 40;
  MZConversationList list(runLength);
  Rows first;
  for (int u = 0; u < 20; ++u) first.push_back(conversation("c" + std::to_string(u), 1000 - u * 10));
  list.assign(first);
  expectIndexAgrees(list, kUids, "assign");
  std::int32_t now = 2000;
  for (int step = 0; step < 600; ++step) {
    const auto uid = "c" + std::to_string(random() % kUids);
    std::string what;
    switch (random() % 9) {
      case 0:  // a push: to the head, newest
      case 1: {
        what = "push of " + uid;
        list.move(list.find(uid), 0, conversation(uid, ++now));
        break;
      }
      case 2: {  // a push stamped in the past: the head, out of time order
        what = "late push of " + uid;
        list.move(list.find(uid), 0, conversation(uid, static_cast<std::int32_t>(random() % 1000)));
        break;
      }
      case 3: {  // a stored row taking its place by time, possibly next to rows of its time
        what = "move by time of " + uid;
        const auto time = static_cast<std::int32_t>(990 + random() % 3 * 10);
        const auto to = list.partitionPoint(0, list.size(), [&](const Row& r) { return r->created_time >= time; });
        const auto from = list.find(uid);
        list.move(from, from < list.size() && from < to ? to - 1 : to, conversation(uid, time));
        break;
      }
      case 4:
        what = "erase of " + uid;
        list.erase(uid);
        break;
      case 5:
        what = "append of " + uid;
        list.appendIfNew(conversation(uid, 1));
        break;
      case 6: {
        what = "merge of " + uid;
        list.mergeNewestFirst({conversation(uid, ++now)}, [&](const Row& r) { return r->uid == uid; });
        break;
      }
      case 7: {  // a stored change taking its place by time
        what = "place of " + uid;
        const auto listedBefore = list.contains(uid);
        // Now and then newer than every row: the push's case, which goes to the head.
        const bool newest = random() % 3 == 0;
        const auto time = static_cast<std::int32_t>(newest ? ++now : random() % 2100);
        const auto moved = list.place(conversation(uid, time));
        // The table follows the answer: it must name where the row now is, and where it was.
        ASSERT_EQ(list.find(uid), moved.to) << what;
        ASSERT_EQ(moved.from.has_value(), listedBefore) << what;
        if (newest) ASSERT_EQ(moved.to, 0u) << what;
        break;
      }
      case 8:
        what = "sort";
        list.sortNewestFirst();
        break;
    }
    expectIndexAgrees(list, kUids, what);
    if (::testing::Test::HasFatalFailure()) return;
    std::size_t place = 0;
    for (const auto& row : list) ASSERT_EQ(list[place++], row) << "place " << place - 1 << " after " << what;
    ASSERT_EQ(place, list.size()) << what;
  }
  std::set<std::string> seen;
  for (const auto& row : list) EXPECT_TRUE(seen.insert(row->uid).second) << row->uid << " listed twice";
}

TEST(ConversationList, AMoveReplacesTheRowAndShiftsTheOnesBetween) {
  struct Case {
    const char* name;
    std::string uid;
    std::size_t to;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"up to the head", "c", 0, {"c", "a", "b", "d"}},
      {"down one", "a", 1, {"b", "a", "c", "d"}},
      {"to the end", "b", 3, {"a", "c", "d", "b"}},
      {"in place", "c", 2, {"a", "b", "c", "d"}},
      {"a new one", "e", 1, {"a", "e", "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MZConversationList list({conversation("a", 40), conversation("b", 30), conversation("c", 20), conversation("d", 10)}, 2);
    const auto fresh = conversation(c.uid, 5);
    list.move(list.find(c.uid), c.to, fresh);
    std::vector<std::string> order;
    for (const auto& row : list) order.push_back(row->uid);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(list[list.find(c.uid)], fresh) << "the conversation shows its new row";
  }
}

}  // namespace
